// Runs in the core bundle. The shell delivers an event by calling this with
// the event and the ids of the listeners meant to hear it; an id without an
// entry in the store (a listener of an earlier page) is skipped, and one whose
// handler is gone only makes runCallback warn.
Object.defineProperty(window, "__internal_unstable_listeners_function_id__", {
  value: (eventData, ids) => {
    const store = window["__internal_unstable_listeners_object_id__"];
    const listeners = store && store[eventData.event];
    if (!listeners) return;
    for (const id of ids) {
      const listener = listeners[id];
      if (!listener) continue;
      eventData.id = id;
      window.__HALVEX_INTERNALS__.runCallback(listener.handlerId, eventData);
    }
  },
});
