// Launch at login, as the "autostart" member of the global API object.
(function () {
  // Through the API object, so its mocks reach this namespace too.
  const invoke = (cmd) => window.__HALVEX__.core.invoke(cmd);
  window.__HALVEX__.autostart = Object.freeze({
    async enable() {
      await invoke("plugin:autostart|enable");
    },
    async disable() {
      await invoke("plugin:autostart|disable");
    },
    async isEnabled() {
      return invoke("plugin:autostart|is_enabled");
    },
  });
})();
