// The event module's page script. Unlistening drops the handler from the
// callback table at once; the store entry stays, so a delivery already on
// its way finds no handler and only warns.
Object.defineProperty(window, "__HALVEX_EVENT_INTERNALS__", {
  value: Object.freeze({
    unregisterListener(event, eventId) {
      const store = window["__internal_unstable_listeners_object_id__"];
      const listener = store && store[event] && store[event][eventId];
      if (listener) window.__HALVEX_INTERNALS__.unregisterCallback(listener.handlerId);
    },
  }),
});
