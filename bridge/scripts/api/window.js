// window: the shell's windows, by label. Every command carries the label of
// the window it is about; setters send {label, value}.

const UserAttentionType = Object.freeze({ Critical: 1, Informational: 2 });

const ProgressBarStatus = Object.freeze({
  None: "none",
  Normal: "normal",
  Indeterminate: "indeterminate",
  Paused: "paused",
  Error: "error",
});

const Effect = Object.freeze(
  Object.fromEntries(
    [
      "appearanceBased", "light", "dark", "mediumLight", "ultraDark", "titlebar", "selection", "menu", "popover",
      "sidebar", "headerView", "sheet", "windowBackground", "hudWindow", "fullScreenUI", "tooltip", "contentBackground",
      "underWindowBackground", "underPageBackground", "mica", "blur", "acrylic", "tabbed", "tabbedDark", "tabbedLight",
    ].map((name) => [name[0].toUpperCase() + name.slice(1), name]),
  ),
);

const EffectState = Object.freeze({
  FollowsWindowActiveState: "followsWindowActiveState",
  Active: "active",
  Inactive: "inactive",
});

class CloseRequestedEvent {
  #preventDefault = false;
  constructor(event) {
    this.event = event.event;
    this.id = event.id;
  }
  preventDefault() {
    this.#preventDefault = true;
  }
  isPreventDefault() {
    return this.#preventDefault;
  }
}

// "created" and "error" of a window or web view made by this page are heard
// only by this page's own object; they never go to the shell.
const LOCAL_EVENTS = ["halvex://created", "halvex://error"];

// Listening, emitting and the local events, shared by windows and web views.
class Labelled {
  #local = Object.create(null);
  constructor(label) {
    this.label = label;
  }
  async listen(event, handler) {
    if (LOCAL_EVENTS.includes(event)) return this.#listenLocally(event, handler);
    return listen(event, handler, { target: this.eventTarget() });
  }
  async once(event, handler) {
    if (LOCAL_EVENTS.includes(event)) {
      const unlistenLocal = this.#listenLocally(event, (e) => {
        unlistenLocal();
        handler(e);
      });
      return unlistenLocal;
    }
    return once(event, handler, { target: this.eventTarget() });
  }
  async emit(event, payload) {
    if (this.emitLocally(event, payload)) return;
    return emit(event, payload);
  }
  async emitTo(target, event, payload) {
    if (this.emitLocally(event, payload)) return;
    return emitTo(target, event, payload);
  }
  #listenLocally(event, handler) {
    (this.#local[event] ??= []).push(handler);
    return () => {
      const handlers = this.#local[event];
      handlers.splice(handlers.indexOf(handler), 1);
    };
  }
  emitLocally(event, payload) {
    if (!LOCAL_EVENTS.includes(event)) return false;
    for (const handler of [...(this.#local[event] ?? [])]) handler({ event, id: -1, payload });
    return true;
  }
  // Runs the creation command and reports its outcome as a local event.
  created(promise) {
    promise
      .then(() => this.emitLocally("halvex://created"))
      .catch((e) => this.emitLocally("halvex://error", e));
  }
}

function windowCommand(command, args) {
  return invoke(`plugin:window|${command}`, args);
}

function monitorFrom(m) {
  if (!m) return null;
  return {
    name: m.name,
    scaleFactor: m.scaleFactor,
    position: new PhysicalPosition(m.position),
    size: new PhysicalSize(m.size),
    workArea: { position: new PhysicalPosition(m.workArea.position), size: new PhysicalSize(m.workArea.size) },
  };
}

class Window extends Labelled {
  constructor(label, options = {}) {
    super(label);
    if (!options?.skip) this.created(windowCommand("create", { options: { ...options, label } }));
  }
  eventTarget() {
    return { kind: "Window", label: this.label };
  }

  static async getByLabel(label) {
    return (await getAllWindows()).find((w) => w.label === label) ?? null;
  }
  static getCurrent() {
    return getCurrentWindow();
  }
  static async getAll() {
    return getAllWindows();
  }
  static async getFocusedWindow() {
    for (const w of await getAllWindows()) if (await w.isFocused()) return w;
    return null;
  }

  async innerPosition() {
    return new PhysicalPosition(await windowCommand("inner_position", { label: this.label }));
  }
  async outerPosition() {
    return new PhysicalPosition(await windowCommand("outer_position", { label: this.label }));
  }
  async innerSize() {
    return new PhysicalSize(await windowCommand("inner_size", { label: this.label }));
  }
  async outerSize() {
    return new PhysicalSize(await windowCommand("outer_size", { label: this.label }));
  }
  async requestUserAttention(requestType) {
    return windowCommand("request_user_attention", { label: this.label, value: requestType ?? null });
  }
  async setSize(size) {
    return windowCommand("set_size", { label: this.label, value: asSize(size) });
  }
  async setMinSize(size) {
    return windowCommand("set_min_size", { label: this.label, value: size ? asSize(size) : null });
  }
  async setMaxSize(size) {
    return windowCommand("set_max_size", { label: this.label, value: size ? asSize(size) : null });
  }
  async setPosition(position) {
    return windowCommand("set_position", { label: this.label, value: asPosition(position) });
  }
  async setCursorPosition(position) {
    return windowCommand("set_cursor_position", { label: this.label, value: asPosition(position) });
  }
  async setIcon(icon) {
    return windowCommand("set_icon", { label: this.label, value: transformImage(icon) });
  }
  async setOverlayIcon(icon) {
    return windowCommand("set_overlay_icon", { label: this.label, value: icon ? transformImage(icon) : undefined });
  }
  async clearEffects() {
    return windowCommand("set_effects", { label: this.label, value: null });
  }

  async onResized(handler) {
    return this.listen(HalvexEvent.WINDOW_RESIZED, (e) => handler({ ...e, payload: new PhysicalSize(e.payload) }));
  }
  async onMoved(handler) {
    return this.listen(HalvexEvent.WINDOW_MOVED, (e) => handler({ ...e, payload: new PhysicalPosition(e.payload) }));
  }
  // The window closes unless a handler prevents it.
  async onCloseRequested(handler) {
    return this.listen(HalvexEvent.WINDOW_CLOSE_REQUESTED, async (e) => {
      const request = new CloseRequestedEvent(e);
      await handler(request);
      if (!request.isPreventDefault()) await this.destroy();
    });
  }
  async onFocusChanged(handler) {
    const focus = await this.listen(HalvexEvent.WINDOW_FOCUS, (e) => handler({ ...e, payload: true }));
    const blur = await this.listen(HalvexEvent.WINDOW_BLUR, (e) => handler({ ...e, payload: false }));
    return () => Promise.all([focus(), blur()]);
  }
  async onScaleChanged(handler) {
    return this.listen(HalvexEvent.WINDOW_SCALE_FACTOR_CHANGED, handler);
  }
  async onThemeChanged(handler) {
    return this.listen(HalvexEvent.WINDOW_THEME_CHANGED, handler);
  }
  async onDragDropEvent(handler) {
    return listenToDragDrop(this, handler);
  }
}

// Commands that only name the window: queries and plain actions.
for (const [method, command] of Object.entries({
  activityName: "activity_name",
  center: "center",
  close: "close",
  destroy: "destroy",
  hide: "hide",
  isAlwaysOnTop: "is_always_on_top",
  isClosable: "is_closable",
  isDecorated: "is_decorated",
  isEnabled: "is_enabled",
  isFocused: "is_focused",
  isFullscreen: "is_fullscreen",
  isMaximizable: "is_maximizable",
  isMaximized: "is_maximized",
  isMinimizable: "is_minimizable",
  isMinimized: "is_minimized",
  isResizable: "is_resizable",
  isVisible: "is_visible",
  maximize: "maximize",
  minimize: "minimize",
  scaleFactor: "scale_factor",
  sceneIdentifier: "scene_identifier",
  setFocus: "set_focus",
  show: "show",
  startDragging: "start_dragging",
  theme: "theme",
  title: "title",
  toggleMaximize: "toggle_maximize",
  unmaximize: "unmaximize",
  unminimize: "unminimize",
})) {
  Window.prototype[method] = function () {
    return windowCommand(command, { label: this.label });
  };
}

// Setters: {label, value}.
for (const [method, command] of Object.entries({
  setAlwaysOnBottom: "set_always_on_bottom",
  setAlwaysOnTop: "set_always_on_top",
  setBackgroundColor: "set_background_color",
  setBadgeCount: "set_badge_count",
  setBadgeLabel: "set_badge_label",
  setClosable: "set_closable",
  setContentProtected: "set_content_protected",
  setCursorGrab: "set_cursor_grab",
  setCursorIcon: "set_cursor_icon",
  setCursorVisible: "set_cursor_visible",
  setDecorations: "set_decorations",
  setEffects: "set_effects",
  setEnabled: "set_enabled",
  setFocusable: "set_focusable",
  setFullscreen: "set_fullscreen",
  setFullscreenOnMonitor: "set_fullscreen_on_monitor",
  setIgnoreCursorEvents: "set_ignore_cursor_events",
  setMaximizable: "set_maximizable",
  setMinimizable: "set_minimizable",
  setProgressBar: "set_progress_bar",
  setResizable: "set_resizable",
  setShadow: "set_shadow",
  setSimpleFullscreen: "set_simple_fullscreen",
  setSizeConstraints: "set_size_constraints",
  setSkipTaskbar: "set_skip_taskbar",
  setTheme: "set_theme",
  setTitle: "set_title",
  setTitleBarStyle: "set_title_bar_style",
  setVisibleOnAllWorkspaces: "set_visible_on_all_workspaces",
  startResizeDragging: "start_resize_dragging",
})) {
  Window.prototype[method] = function (value) {
    return windowCommand(command, { label: this.label, value });
  };
}

// The four drag events as one stream of {type, paths, position}.
async function listenToDragDrop(target, handler) {
  const kinds = {
    [HalvexEvent.DRAG_ENTER]: "enter",
    [HalvexEvent.DRAG_OVER]: "over",
    [HalvexEvent.DRAG_DROP]: "drop",
    [HalvexEvent.DRAG_LEAVE]: "leave",
  };
  const unlisteners = await Promise.all(
    Object.entries(kinds).map(([event, type]) =>
      target.listen(event, (e) => {
        const payload = { type };
        if (e.payload?.paths) payload.paths = e.payload.paths;
        if (e.payload?.position) payload.position = new PhysicalPosition(e.payload.position);
        handler({ ...e, payload });
      }),
    ),
  );
  return () => Promise.all(unlisteners.map((u) => u()));
}

function getCurrentWindow() {
  return new Window(metadata().currentWindow.label, { skip: true });
}

async function getAllWindows() {
  return (await windowCommand("get_all_windows")).map((label) => new Window(label, { skip: true }));
}

const windowNamespace = Object.freeze({
  CloseRequestedEvent,
  Effect,
  EffectState,
  LogicalPosition,
  LogicalSize,
  PhysicalPosition,
  PhysicalSize,
  Position,
  ProgressBarStatus,
  Size,
  UserAttentionType,
  Window,
  async availableMonitors() {
    return (await windowCommand("available_monitors")).map(monitorFrom);
  },
  async currentMonitor() {
    return monitorFrom(await windowCommand("current_monitor"));
  },
  async cursorPosition() {
    const position = await windowCommand("cursor_position");
    return position && new PhysicalPosition(position);
  },
  getAllWindows,
  getCurrentWindow,
  async monitorFromPoint(x, y) {
    return monitorFrom(await windowCommand("monitor_from_point", { x, y }));
  },
  async primaryMonitor() {
    return monitorFrom(await windowCommand("primary_monitor"));
  },
});
