// The body of one call: bytes go as they are, everything else as JSON. Maps,
// byte arrays and objects that know their bridge form become plain JSON on
// the way.
//
// The message transport passes the invoke key through here, so nothing a
// page script can replace later may see the values: the built-ins are taken
// now, kinds are told by the engine's own internal slots (not by
// `instanceof`, which a page can redefine), and values that are not objects
// are returned before anything is looked up on them.
(() => {
  const { apply } = Reflect;
  const { isView } = ArrayBuffer;
  const { isArray, from: arrayFrom } = Array;
  const { fromEntries, getPrototypeOf } = Object;
  const { stringify } = JSON;
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const bufferLength = getter(ArrayBuffer.prototype, "byteLength");
  const mapSize = getter(Map.prototype, "size");
  const mapEntries = Map.prototype.entries;
  const typedArrayTag = getter(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag);
  // Plain objects and arrays, by far the most common members, need no slot
  // test; a failed one costs a thrown exception.
  const ObjectPrototype = Object.prototype;
  const ArrayPrototype = Array.prototype;
  const hasSlot = (read, value) => {
    const proto = getPrototypeOf(value);
    if (proto === null || proto === ObjectPrototype || proto === ArrayPrototype) return false;
    try {
      apply(read, value, []);
      return true;
    } catch {
      return false;
    }
  };
  const isArrayBuffer = (value) => hasSlot(bufferLength, value);
  const isMap = (value) => hasSlot(mapSize, value);
  const isUint8Array = (value) => apply(typedArrayTag, value, []) === "Uint8Array";

  const replacer = (key, member) => {
    if (member === null || typeof member !== "object") return member;
    if (isMap(member)) return fromEntries(apply(mapEntries, member, []));
    if (isUint8Array(member)) return arrayFrom(member);
    if (isArrayBuffer(member)) return arrayFrom(new Uint8Array(member));
    if (typeof member["__HALVEX_TO_IPC__"] === "function") return member["__HALVEX_TO_IPC__"]();
    return member;
  };

  return function encodePayload(value) {
    if (value !== null && typeof value === "object" && (isArray(value) || isView(value) || isArrayBuffer(value))) {
      return { contentType: "application/octet-stream", data: value };
    }
    return { contentType: "application/json", data: stringify(value, replacer) };
  };
})()
