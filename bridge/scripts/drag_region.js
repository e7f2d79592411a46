// The window module's page script: elements marked with the drag-region
// attribute move the window, and a double click on them maximises or
// restores it. Controls inside a region keep their own clicks.
const ATTRIBUTE = "data-halvex-drag-region";
const CLICKABLE_TAGS = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
const CLICKABLE_ROLES = new Set(["button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option"]);

function isClickable(element) {
  if (CLICKABLE_TAGS.has(element.tagName)) return true;
  const editable = element.getAttribute("contenteditable");
  if (editable !== null && editable !== "false") return true;
  const tabindex = element.getAttribute("tabindex");
  if (tabindex !== null && tabindex !== "-1") return true;
  return CLICKABLE_ROLES.has(element.getAttribute("role"));
}

// Walks from the target outwards. "deep" marks a whole subtree; an empty
// value or "true" marks only the element itself; "false" opts out.
function inDragRegion(event) {
  for (const node of event.composedPath()) {
    if (!(node instanceof Element)) continue;
    const value = node.getAttribute(ATTRIBUTE);
    if (value === null) {
      if (isClickable(node)) return false;
      continue;
    }
    if (value === "false") return false;
    if (value === "deep") return true;
    return node === event.target;
  }
  return false;
}

document.addEventListener("mousedown", (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !inDragRegion(event)) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  const command = event.detail === 2 ? "plugin:window|internal_toggle_maximize" : "plugin:window|start_dragging";
  window.__HALVEX_INTERNALS__.invoke(command);
});
