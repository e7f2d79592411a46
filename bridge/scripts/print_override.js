// The webview module's page script: printing is the shell's to do, so
// window.print() becomes a call that the page can await.
window.print = function print() {
  return window.__HALVEX_INTERNALS__.invoke("plugin:webview|print");
};
