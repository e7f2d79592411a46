// menu: menus and their items, built by page code and held by the shell.
// An item travels as [rid, kind]; items a menu gives back are rebuilt from
// the kind the shell reports.

const NativeIcon = Object.freeze(
  Object.fromEntries(
    [
      "Add", "Advanced", "Bluetooth", "Bookmarks", "Caution", "ColorPanel", "ColumnView", "Computer",
      "EnterFullScreen", "Everyone", "ExitFullScreen", "FlowView", "Folder", "FolderBurnable", "FolderSmart",
      "FollowLinkFreestanding", "FontPanel", "GoLeft", "GoRight", "Home", "IChatTheater", "IconView", "Info",
      "InvalidDataFreestanding", "LeftFacingTriangle", "ListView", "LockLocked", "LockUnlocked", "MenuMixedState",
      "MenuOnState", "MobileMe", "MultipleDocuments", "Network", "Path", "PreferencesGeneral", "QuickLook",
      "RefreshFreestanding", "Refresh", "Remove", "RevealFreestanding", "RightFacingTriangle", "Share", "Slideshow",
      "SmartBadge", "StatusAvailable", "StatusNone", "StatusPartiallyAvailable", "StatusUnavailable",
      "StopProgressFreestanding", "StopProgress", "TrashEmpty", "TrashFull", "User", "UserAccounts", "UserGroup",
      "UserGuest",
    ].map((name) => [name, name]),
  ),
);

function itemRef(item) {
  return [item.rid, item.kind];
}

class MenuItemBase extends Resource {
  #id;
  #kind;
  constructor(rid, id, kind) {
    super(rid);
    this.#id = id;
    this.#kind = kind;
  }
  get id() {
    return this.#id;
  }
  get kind() {
    return this.#kind;
  }

  // Makes the native item; `action` hears its clicks over a channel.
  static async create(kind, options = {}) {
    const handler = new Channel();
    const { action, items, icon, ...rest } = options;
    if (action) handler.onmessage = action;
    const sent = { ...rest };
    if (items) sent.items = items.map(itemRef);
    if (icon !== undefined) sent.icon = typeof icon === "string" && icon in NativeIcon ? { Native: icon } : transformImage(icon);
    const [rid, id] = await invoke("plugin:menu|new", { kind, options: sent, handler });
    return [rid, id];
  }

  async text() {
    return invoke("plugin:menu|text", { rid: this.rid, kind: this.kind });
  }
  async setText(text) {
    return invoke("plugin:menu|set_text", { rid: this.rid, kind: this.kind, text });
  }
}

class EnablableItem extends MenuItemBase {
  async isEnabled() {
    return invoke("plugin:menu|is_enabled", { rid: this.rid, kind: this.kind });
  }
  async setEnabled(enabled) {
    return invoke("plugin:menu|set_enabled", { rid: this.rid, kind: this.kind, enabled });
  }
  async setAccelerator(accelerator) {
    return invoke("plugin:menu|set_accelerator", { rid: this.rid, kind: this.kind, accelerator });
  }
}

class MenuItem extends EnablableItem {
  static async new(options) {
    return new MenuItem(...(await MenuItemBase.create("MenuItem", options)), "MenuItem");
  }
}

class CheckMenuItem extends EnablableItem {
  static async new(options) {
    return new CheckMenuItem(...(await MenuItemBase.create("Check", options)), "Check");
  }
  async isChecked() {
    return invoke("plugin:menu|is_checked", { rid: this.rid, kind: this.kind });
  }
  async setChecked(checked) {
    return invoke("plugin:menu|set_checked", { rid: this.rid, kind: this.kind, checked });
  }
}

class IconMenuItem extends EnablableItem {
  static async new(options) {
    return new IconMenuItem(...(await MenuItemBase.create("Icon", options)), "Icon");
  }
  async setIcon(icon) {
    return invoke("plugin:menu|set_icon", { rid: this.rid, kind: this.kind, icon: transformImage(icon) });
  }
}

class PredefinedMenuItem extends MenuItemBase {
  static async new(options) {
    return new PredefinedMenuItem(...(await MenuItemBase.create("Predefined", options)), "Predefined");
  }
}

// What Menu and Submenu share: the list of items.
const itemList = {
  async append(items) {
    return invoke("plugin:menu|append", { rid: this.rid, kind: this.kind, items: [items].flat().map(itemRef) });
  },
  async prepend(items) {
    return invoke("plugin:menu|prepend", { rid: this.rid, kind: this.kind, items: [items].flat().map(itemRef) });
  },
  async insert(items, position) {
    return invoke("plugin:menu|insert", {
      rid: this.rid,
      kind: this.kind,
      items: [items].flat().map(itemRef),
      position,
    });
  },
  async remove(item) {
    return invoke("plugin:menu|remove", { rid: this.rid, kind: this.kind, item: itemRef(item) });
  },
  async removeAt(position) {
    const item = await invoke("plugin:menu|remove_at", { rid: this.rid, kind: this.kind, position });
    return item ? itemFromKind(item) : null;
  },
  async items() {
    return (await invoke("plugin:menu|items", { rid: this.rid, kind: this.kind })).map(itemFromKind);
  },
  async get(id) {
    const item = await invoke("plugin:menu|get", { rid: this.rid, kind: this.kind, id });
    return item ? itemFromKind(item) : null;
  },
  async popup(at, window) {
    return invoke("plugin:menu|popup", {
      rid: this.rid,
      kind: this.kind,
      window: window?.label ?? null,
      at: at instanceof Position || at == null ? at ?? null : asPosition(at),
    });
  },
};

class Menu extends MenuItemBase {
  static async new(options) {
    return new Menu(...(await MenuItemBase.create("Menu", options)), "Menu");
  }
  static async default() {
    const [rid, id] = await invoke("plugin:menu|create_default");
    return new Menu(rid, id, "Menu");
  }
  async setAsAppMenu() {
    const previous = await invoke("plugin:menu|set_as_app_menu", { rid: this.rid });
    return previous ? new Menu(previous[0], previous[1], "Menu") : null;
  }
  async setAsWindowMenu(window) {
    const previous = await invoke("plugin:menu|set_as_window_menu", { rid: this.rid, window: window?.label ?? null });
    return previous ? new Menu(previous[0], previous[1], "Menu") : null;
  }
}
Object.assign(Menu.prototype, itemList);

class Submenu extends EnablableItem {
  static async new(options) {
    return new Submenu(...(await MenuItemBase.create("Submenu", options)), "Submenu");
  }
  async setIcon(icon) {
    return invoke("plugin:menu|set_icon", { rid: this.rid, kind: this.kind, icon: transformImage(icon) });
  }
  async setAsWindowsMenuForNSApp() {
    return invoke("plugin:menu|set_as_windows_menu_for_nsapp", { rid: this.rid });
  }
  async setAsHelpMenuForNSApp() {
    return invoke("plugin:menu|set_as_help_menu_for_nsapp", { rid: this.rid });
  }
}
Object.assign(Submenu.prototype, itemList);

// [rid, id, kind] as the shell reports an item.
function itemFromKind([rid, id, kind]) {
  switch (kind) {
    case "Submenu":
      return new Submenu(rid, id, kind);
    case "Predefined":
      return new PredefinedMenuItem(rid, id, kind);
    case "Check":
      return new CheckMenuItem(rid, id, kind);
    case "Icon":
      return new IconMenuItem(rid, id, kind);
    default:
      return new MenuItem(rid, id, kind);
  }
}

const menu = Object.freeze({
  CheckMenuItem,
  IconMenuItem,
  Menu,
  MenuItem,
  NativeIcon,
  PredefinedMenuItem,
  Submenu,
  itemFromKind,
});
