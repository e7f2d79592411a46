// postMessage: sends one call to the shell. POST on the "ipc" scheme while
// that works in this page; from its first failure on, a message to the
// web view's "ipc" handler.
//
// The invoke key lives in this function's scope only: no function stored on
// the internals object contains it, so reading their source shows no key.
// Everything the key passes through is taken before any page script runs,
// and the objects that carry it have no prototype for a page to hook into.
(function () {
  const invokeKey = @@INVOKE_KEY@@;
  const osName = @@OS_NAME@@;
  const channelFetch = @@CHANNEL_FETCH@@;
  const encode = @@PAYLOAD_ENCODER@@;

  const internals = window.__HALVEX_INTERNALS__;
  const fetch = window.fetch.bind(window);
  const postToHandler = window.ipc.postMessage;
  const { apply } = Reflect;
  const NativeHeaders = Headers;
  const setHeader = Headers.prototype.set;
  const headerEntries = Headers.prototype.entries;
  const NativeUint8Array = Uint8Array;
  const { isArray } = Array;

  let schemeFailed = false;

  function readBody(response) {
    const type = (response.headers.get("content-type") || "").split(",")[0];
    if (type === "application/json") return response.json();
    if (type === "text/plain") return response.text();
    return response.arrayBuffer();
  }

  function sendByScheme(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = encode(payload);
    const own = {
      __proto__: null,
      "Content-Type": contentType,
      "Halvex-Callback": String(callback),
      "Halvex-Error": String(error),
      "Halvex-Invoke-Key": invokeKey,
    };
    // Ours go as a record without a prototype; the page's own headers, in
    // whatever form a Headers object accepts, are merged in one.
    let headers = own;
    if (options && options.headers) {
      headers = new NativeHeaders(options.headers);
      for (const name in own) apply(setHeader, headers, [name, own[name]]);
    }
    // A plain array of byte values is bytes; as a fetch body it would
    // otherwise go out as the text "1,2,3".
    const body = isArray(data) ? new NativeUint8Array(data) : data;
    fetch(internals.convertFileSrc(cmd, "ipc"), { __proto__: null, method: "POST", body, headers }).then(
      (response) => {
        const target = response.headers.get("Halvex-Response") === "ok" ? callback : error;
        readBody(response).then(
          (value) => internals.runCallback(target, value),
          (failure) => internals.runCallback(error, String(failure)),
        );
      },
      () => {
        console.warn("the ipc scheme failed in this page; calls go to the message handler from now on");
        schemeFailed = true;
        sendByMessage(message);
      },
    );
  }

  function headerRecord(init) {
    const record = {};
    if (init) {
      for (const [name, value] of apply(headerEntries, new NativeHeaders(init), [])) record[name] = value;
    }
    return record;
  }

  function sendByMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    const { data } = encode({
      __proto__: null,
      cmd,
      callback,
      error,
      options: { ...options, headers: headerRecord(options && options.headers), customProtocolIpcBlocked: schemeFailed },
      payload,
      __HALVEX_INVOKE_KEY__: invokeKey,
    });
    postToHandler(data);
  }

  // Request bodies never reach a custom scheme handler on Android, so there
  // only the channel fetch, which sends none, goes by the scheme.
  const schemeAllowed = (cmd) => osName !== "android" || cmd === channelFetch;

  Object.defineProperty(internals, "postMessage", {
    value: function postMessage(message) {
      if (!schemeFailed && schemeAllowed(message.cmd)) sendByScheme(message);
      else sendByMessage(message);
    },
  });
})();
