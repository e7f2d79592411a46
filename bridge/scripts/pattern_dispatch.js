// `ipc` hands a call to the transport the pattern names. Only "brownfield"
// (straight to postMessage) is built: the shell never configures
// "isolation", and "error" means the pattern could not be read.
{
  const internals = window.__HALVEX_INTERNALS__;
  const pattern = internals.__HALVEX_PATTERN__.pattern;
  Object.defineProperty(internals, "ipc", {
    value: Object.freeze(function ipc(message) {
      if (pattern === "brownfield") return internals.postMessage(message);
      console.error(`the shell cannot send calls with the message pattern "${pattern}"`);
    }),
  });
}
