// webview: the web views inside the shell's windows.

function webviewCommand(command, args) {
  return invoke(`plugin:webview|${command}`, args);
}

class Webview extends Labelled {
  constructor(window, label, options = {}) {
    super(label);
    this.window = window;
    if (!options?.skip)
      this.created(webviewCommand("create_webview", { windowLabel: window.label, options: { ...options, label } }));
  }
  eventTarget() {
    return { kind: "Webview", label: this.label };
  }

  static async getByLabel(label) {
    return (await getAllWebviews()).find((w) => w.label === label) ?? null;
  }
  static getCurrent() {
    return getCurrentWebview();
  }
  static async getAll() {
    return getAllWebviews();
  }

  async position() {
    return new PhysicalPosition(await webviewCommand("webview_position", { label: this.label }));
  }
  async size() {
    return new PhysicalSize(await webviewCommand("webview_size", { label: this.label }));
  }
  async close() {
    return webviewCommand("webview_close", { label: this.label });
  }
  async show() {
    return webviewCommand("webview_show", { label: this.label });
  }
  async hide() {
    return webviewCommand("webview_hide", { label: this.label });
  }
  async setFocus() {
    return webviewCommand("set_webview_focus", { label: this.label });
  }
  async setSize(size) {
    return webviewCommand("set_webview_size", { label: this.label, value: asSize(size) });
  }
  async setPosition(position) {
    return webviewCommand("set_webview_position", { label: this.label, value: asPosition(position) });
  }
  async setAutoResize(autoResize) {
    return webviewCommand("set_webview_auto_resize", { label: this.label, value: autoResize });
  }
  async setZoom(scaleFactor) {
    return webviewCommand("set_webview_zoom", { label: this.label, value: scaleFactor });
  }
  async setBackgroundColor(color) {
    return webviewCommand("set_webview_background_color", { label: this.label, color });
  }
  async clearAllBrowsingData() {
    return webviewCommand("clear_all_browsing_data");
  }
  async reparent(window) {
    return webviewCommand("reparent", { label: this.label, window: typeof window === "string" ? window : window.label });
  }
  async onDragDropEvent(handler) {
    return listenToDragDrop(this, handler);
  }
}

function getCurrentWebview() {
  const { currentWindow, currentWebview } = metadata();
  return new Webview(new Window(currentWindow.label, { skip: true }), currentWebview.label, { skip: true });
}

async function getAllWebviews() {
  return (await webviewCommand("get_all_webviews")).map(
    (w) => new Webview(new Window(w.windowLabel, { skip: true }), w.label, { skip: true }),
  );
}

const webview = Object.freeze({ Webview, getAllWebviews, getCurrentWebview });
