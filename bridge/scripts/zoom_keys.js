// A window's zoom keys: Control with "-", "=" or "+", "0", and Control with
// the mouse wheel. The level lives in the page and is sent whole each time.
{
  const STEP = 0.2;
  const MIN = 0.2;
  const MAX = 10;
  let level = 1;

  const apply = (next) => {
    level = Math.min(MAX, Math.max(MIN, next));
    window.__HALVEX_INTERNALS__.invoke("plugin:webview|set_webview_zoom", { value: level });
  };

  window.addEventListener("keydown", (event) => {
    if (!event.ctrlKey) return;
    if (event.key === "-") apply(level - STEP);
    else if (event.key === "=" || event.key === "+") apply(level + STEP);
    else if (event.key === "0") apply(1);
  });

  window.addEventListener(
    "mousewheel",
    (event) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      apply(event.deltaY < 0 ? level + STEP : level - STEP);
    },
    { passive: false },
  );
}
