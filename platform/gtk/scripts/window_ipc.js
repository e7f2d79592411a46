// window.ipc of the web-view layer: postMessage(s) hands the string s to the
// shell's "ipc" message handler. The handler lives in the bridge's own
// script world, out of reach of every frame; the string crosses over as a
// DOM event on this top document, which a cross-origin frame cannot reach,
// so the shell knows the sender is the top document.
//
// Everything used here is taken now, before any page script runs, and the
// event's init has no prototype a page could hook to read the message.
(function () {
  const { apply } = Reflect;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const NativeCustomEvent = CustomEvent;
  const target = document;
  const ipc = Object.freeze({
    postMessage(message) {
      if (typeof message !== "string") return;
      apply(dispatch, target, [new NativeCustomEvent("halvex-ipc-message", { __proto__: null, detail: message })]);
    },
  });
  Object.defineProperty(window, "ipc", { value: ipc });
})();
