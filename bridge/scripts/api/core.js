// core: the bridge itself, as page code calls it.

// A native object the page holds by id; close() lets the shell drop it.
class Resource {
  #rid;
  constructor(rid) {
    this.#rid = rid;
  }
  get rid() {
    return this.#rid;
  }
  async close() {
    return invoke("plugin:resources|close", { rid: this.rid });
  }
}

class PluginListener {
  constructor(plugin, event, channelId) {
    this.plugin = plugin;
    this.event = event;
    this.channelId = channelId;
  }
  async unregister() {
    return invoke(`plugin:${this.plugin}|remove_listener`, { event: this.event, channelId: this.channelId });
  }
}

// Modules name the command "register_listener"; older ones "registerListener".
async function addPluginListener(plugin, event, cb) {
  const handler = new Channel();
  handler.onmessage = cb;
  const args = { event, handler };
  try {
    await invoke(`plugin:${plugin}|register_listener`, args);
  } catch {
    await invoke(`plugin:${plugin}|registerListener`, args);
  }
  return new PluginListener(plugin, event, handler.id);
}

async function checkPermissions(plugin) {
  return invoke(`plugin:${plugin}|check_permissions`);
}

async function requestPermissions(plugin) {
  return invoke(`plugin:${plugin}|request_permissions`);
}

const core = Object.freeze({
  Channel,
  PluginListener,
  Resource,
  SERIALIZE_TO_IPC_FN,
  addPluginListener,
  checkPermissions,
  convertFileSrc,
  invoke,
  isShell,
  requestPermissions,
  transformCallback,
});
