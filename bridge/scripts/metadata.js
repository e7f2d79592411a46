// Which window and web view this page is shown in. The labels are filled in
// per web view as JSON strings.
Object.defineProperty(window.__HALVEX_INTERNALS__, "metadata", {
  value: {
    currentWindow: { label: @@WINDOW_LABEL@@ },
    currentWebview: { label: @@WEBVIEW_LABEL@@ },
  },
});
