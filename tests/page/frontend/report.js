// The page tests' helpers: a page calls report(name, value) for what it
// observed; the test's server collects it (at reportBase, default the page's
// own origin). report("done", true) ends a run.
window.report = (name, value) =>
  fetch((window.reportBase || "") + "/report", {
    method: "POST",
    body: JSON.stringify({ [name]: value === undefined ? null : value }),
  });

// How a promise ended: {resolved: value} or {rejected: reason}, or
// {pending: true} when it has not settled after ms milliseconds. Bytes are
// shown as {bytes: [...]}.
window.outcome = (promise, ms = 3000) =>
  Promise.race([
    Promise.resolve(promise).then(
      (value) => ({ resolved: value instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(value)) } : value }),
      (reason) => ({ rejected: reason instanceof Error ? String(reason) : reason }),
    ),
    new Promise((resolve) => setTimeout(() => resolve({ pending: true }), ms)),
  ]);

window.check = async (name, body) => {
  try {
    await report(name, await body());
  } catch (e) {
    await report(name, { threw: String(e) });
  }
};

window.sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
