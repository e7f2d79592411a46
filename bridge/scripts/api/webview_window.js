// webviewWindow: a window and its one web view as a single object; window
// commands for the window, web-view commands for the page inside.

class WebviewWindow extends Window {
  constructor(label, options = {}) {
    super(label, { skip: true });
    if (!options?.skip) this.created(webviewCommand("create_webview_window", { options: { ...options, label } }));
  }
  eventTarget() {
    return { kind: "WebviewWindow", label: this.label };
  }
  static async getByLabel(label) {
    return (await getAllWebviewWindows()).find((w) => w.label === label) ?? null;
  }
  static getCurrent() {
    return getCurrentWebviewWindow();
  }
  static async getAll() {
    return getAllWebviewWindows();
  }
}

// The web view's own methods, where the window has none of that name.
for (const name of Object.getOwnPropertyNames(Webview.prototype)) {
  if (name === "constructor" || name in WebviewWindow.prototype) continue;
  Object.defineProperty(WebviewWindow.prototype, name, Object.getOwnPropertyDescriptor(Webview.prototype, name));
}

function getCurrentWebviewWindow() {
  return new WebviewWindow(metadata().currentWebview.label, { skip: true });
}

async function getAllWebviewWindows() {
  return (await windowCommand("get_all_windows")).map((label) => new WebviewWindow(label, { skip: true }));
}

const webviewWindow = Object.freeze({ WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow });
