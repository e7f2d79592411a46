// The message pattern, deep-frozen so no page script can change how calls
// are routed.
{
  const deepFreeze = (value) => {
    for (const member of Object.values(value)) {
      if (typeof member === "object" && member !== null) deepFreeze(member);
    }
    return Object.freeze(value);
  };
  Object.defineProperty(window.__HALVEX_INTERNALS__, "__HALVEX_PATTERN__", {
    value: deepFreeze(@@PATTERN@@),
  });
}
