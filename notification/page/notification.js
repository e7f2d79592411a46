// Replaces the page's Notification with one that the shell shows, so page
// code written for the web platform works unchanged. Runs at document start,
// before any script of the page.
(function () {
  'use strict';
  // Filled when the shell is built: on Windows the load-time query is skipped.
  const isWindows = __IS_WINDOWS__;
  const invoke = (command, args) => window.__HALVEX_INTERNALS__.invoke(command, args);

  let permission = 'default';
  let internalWrite = false;

  function Notification(title, options) {
    const own = options || {};
    own.title = title;
    Object.freeze(own);
    // The answer is not awaited; a refusal surfaces as an unhandled rejection.
    invoke('plugin:notification|notify', { options: own });
  }

  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get() {
      return permission;
    },
    set(value) {
      if (!internalWrite) throw new Error('Readonly property');
      permission = value;
    },
  });

  function setPermission(value) {
    internalWrite = true;
    Notification.permission = value;
    internalWrite = false;
  }

  Notification.requestPermission = async function () {
    const answer = await invoke('plugin:notification|request_permission', {});
    setPermission(answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer);
    return answer;
  };

  (async function queryAtLoad() {
    if (permission !== 'default') return permission === 'granted';
    if (isWindows) return undefined;
    const granted = await invoke('plugin:notification|is_permission_granted', {});
    setPermission(granted === null ? 'default' : granted ? 'granted' : 'denied');
    return granted;
  })();

  window.Notification = Notification;
})();
