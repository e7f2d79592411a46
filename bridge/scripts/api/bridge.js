// How every namespace reaches the shell: through `invoke` and
// `transformCallback` of this file, so the mocks namespace can put doubles
// in their place.

const SERIALIZE_TO_IPC_FN = "__HALVEX_TO_IPC__";

// Set by the mocks namespace; null while the shell answers for real.
const mocked = { ipc: null, convertFileSrc: null, metadata: null, callbacks: new Map() };

function internals() {
  return window.__HALVEX_INTERNALS__;
}

function transformCallback(callback, once = false) {
  if (!mocked.ipc) return internals().transformCallback(callback, once);
  const id = crypto.getRandomValues(new Uint32Array(1))[0];
  mocked.callbacks.set(id, (data) => {
    if (once) mocked.callbacks.delete(id);
    return callback && callback(data);
  });
  return id;
}

function unregisterCallback(id) {
  if (mocked.ipc) mocked.callbacks.delete(id);
  else internals().unregisterCallback(id);
}

async function invoke(cmd, args = {}, options) {
  if (mocked.ipc) return mocked.ipc(cmd, args, options);
  return internals().invoke(cmd, args, options);
}

function convertFileSrc(filePath, protocol = "asset") {
  if (mocked.convertFileSrc) return mocked.convertFileSrc(filePath, protocol);
  return internals().convertFileSrc(filePath, protocol);
}

function metadata() {
  return mocked.metadata || internals().metadata;
}

function isShell() {
  return !!globalThis.__HALVEX_SHELL__;
}
