// event: page listeners and emits through the "event" module.

const HalvexEvent = Object.freeze({
  WINDOW_RESIZED: "halvex://resize",
  WINDOW_MOVED: "halvex://move",
  WINDOW_CLOSE_REQUESTED: "halvex://close-requested",
  WINDOW_DESTROYED: "halvex://destroyed",
  WINDOW_FOCUS: "halvex://focus",
  WINDOW_BLUR: "halvex://blur",
  WINDOW_SCALE_FACTOR_CHANGED: "halvex://scale-change",
  WINDOW_THEME_CHANGED: "halvex://theme-changed",
  WINDOW_CREATED: "halvex://window-created",
  WINDOW_SUSPENDED: "halvex://suspended",
  WINDOW_RESUMED: "halvex://resumed",
  WEBVIEW_CREATED: "halvex://webview-created",
  DRAG_ENTER: "halvex://drag-enter",
  DRAG_OVER: "halvex://drag-over",
  DRAG_DROP: "halvex://drag-drop",
  DRAG_LEAVE: "halvex://drag-leave",
});

// A label alone means anything carrying that label.
function eventTarget(target) {
  if (typeof target === "string") return { kind: "AnyLabel", label: target };
  return target ?? { kind: "Any" };
}

// The handler leaves the callback table first, so a delivery already on its
// way finds nothing; then the shell forgets the listener.
async function unlisten(event, eventId) {
  window.__HALVEX_EVENT_INTERNALS__.unregisterListener(event, eventId);
  await invoke("plugin:event|unlisten", { event, eventId });
}

async function listen(event, handler, options) {
  const target = eventTarget(options?.target);
  const handlerId = transformCallback(handler);
  let eventId;
  try {
    eventId = await invoke("plugin:event|listen", { event, target, handler: handlerId });
  } catch (e) {
    unregisterCallback(handlerId);  // refused: nothing will ever call it
    throw e;
  }
  return () => unlisten(event, eventId);
}

async function once(event, handler, options) {
  return listen(
    event,
    (eventData) => {
      // Not awaited: the handler runs now, the shell hears of it later.
      unlisten(event, eventData.id).catch(() => {});
      handler(eventData);
    },
    options,
  );
}

async function emit(event, payload) {
  await invoke("plugin:event|emit", { event, payload });
}

async function emitTo(target, event, payload) {
  await invoke("plugin:event|emit_to", { target: eventTarget(target), event, payload });
}

const event = Object.freeze({ HalvexEvent, emit, emitTo, listen, once });
