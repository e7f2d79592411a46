// Runs in the bridge's isolated script world of the top frame. It takes the
// strings window.ipc.postMessage dispatches (see window_ipc.js) before any
// page listener can see them, and posts each to the "ipc" handler with the
// URL of the document that sent it: a page still unloading after the next
// one committed says so.
(function () {
  const handler = window.webkit.messageHandlers.ipc;
  window.addEventListener(
    "halvex-ipc-message",
    (event) => {
      event.stopImmediatePropagation();
      if (typeof event.detail === "string") handler.postMessage({ url: document.URL, message: event.detail });
    },
    true,
  );
})();
