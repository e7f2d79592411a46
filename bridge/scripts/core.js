// The page's side of every call: the callback table and `invoke`.
{
  const internals = window.__HALVEX_INTERNALS__;
  const osName = @@OS_NAME@@;
  const protocolScheme = @@PROTOCOL_SCHEME@@;
  const define = (name, value) => Object.defineProperty(internals, name, { value });

  // Windows and Android web views reach custom schemes only as subdomains of
  // an http(s) host; everywhere else the scheme is used as it is.
  function convertFileSrc(filePath, protocol = "asset") {
    const path = encodeURIComponent(filePath);
    return osName === "windows" || osName === "android"
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

  const callbacks = new Map();

  // Random ids, so a page cannot guess which entry answers another call.
  function transformCallback(callback, once = false) {
    const id = crypto.getRandomValues(new Uint32Array(1))[0];
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        `callback id ${id} not found: this can happen when the page was reloaded ` +
          "while the shell was still working on a call",
      );
    }
  }

  // Calls made before `ipc` exists wait here; one poll sends them in order
  // once it does. With the scripts in their usual order this never happens.
  const waiting = [];
  function whenIpcExists(send) {
    waiting.push(send);
    if (waiting.length > 1) return;
    const timer = setInterval(() => {
      if (!internals.ipc) return;
      clearInterval(timer);
      for (const step of waiting.splice(0)) step();
    }, 50);
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      const send = () => internals.ipc({ cmd, callback, error, payload, options });
      if (internals.ipc) send();
      else whenIpcExists(send);
    });
  }

  define("convertFileSrc", convertFileSrc);
  define("transformCallback", transformCallback);
  define("unregisterCallback", unregisterCallback);
  define("runCallback", runCallback);
  define("callbacks", callbacks);
  define("invoke", invoke);
}
