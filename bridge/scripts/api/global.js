// The global API object. The adapters that follow add their namespaces to
// it, so it stays open; each namespace itself is frozen.
Object.defineProperty(window, "__HALVEX__", {
  value: {
    core,
    event,
    app,
    dpi,
    image,
    menu,
    mocks,
    path,
    tray,
    webview,
    webviewWindow,
    window: windowNamespace,
  },
  enumerable: true,
});
