// Tells page code it runs inside the shell, and creates the internals object
// the scripts after this one fill in.
Object.defineProperty(window, "__HALVEX_SHELL__", { value: true });
if (!("__HALVEX_INTERNALS__" in window)) {
  Object.defineProperty(window, "__HALVEX_INTERNALS__", { value: { plugins: {} } });
}
