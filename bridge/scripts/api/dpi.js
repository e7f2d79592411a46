// dpi: sizes and positions in logical pixels (independent of the screen's
// scale) or physical pixels (the screen's own), and wrappers that hold either.

class LogicalSize {
  type = "Logical";
  constructor(width, height) {
    if (typeof width === "object") ({ width, height } = width);
    this.width = width;
    this.height = height;
  }
  toLogical() {
    return this;
  }
  toPhysical(scaleFactor) {
    return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
  }
  [SERIALIZE_TO_IPC_FN]() {
    return { width: this.width, height: this.height };
  }
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

class PhysicalSize {
  type = "Physical";
  constructor(width, height) {
    if (typeof width === "object") ({ width, height } = width);
    this.width = width;
    this.height = height;
  }
  toLogical(scaleFactor) {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
  }
  toPhysical() {
    return this;
  }
  [SERIALIZE_TO_IPC_FN]() {
    return { width: this.width, height: this.height };
  }
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

class LogicalPosition {
  type = "Logical";
  constructor(x, y) {
    if (typeof x === "object") ({ x, y } = x);
    this.x = x;
    this.y = y;
  }
  toLogical() {
    return this;
  }
  toPhysical(scaleFactor) {
    return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
  }
  [SERIALIZE_TO_IPC_FN]() {
    return { x: this.x, y: this.y };
  }
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

class PhysicalPosition {
  type = "Physical";
  constructor(x, y) {
    if (typeof x === "object") ({ x, y } = x);
    this.x = x;
    this.y = y;
  }
  toLogical(scaleFactor) {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
  }
  toPhysical() {
    return this;
  }
  [SERIALIZE_TO_IPC_FN]() {
    return { x: this.x, y: this.y };
  }
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

// Sent to the shell as {"Logical": {...}} or {"Physical": {...}}.
class Size {
  constructor(size) {
    this.size = size;
  }
  toLogical(scaleFactor) {
    return this.size.toLogical(scaleFactor);
  }
  toPhysical(scaleFactor) {
    return this.size.toPhysical(scaleFactor);
  }
  [SERIALIZE_TO_IPC_FN]() {
    return { [this.size.type]: this.size[SERIALIZE_TO_IPC_FN]() };
  }
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

class Position {
  constructor(position) {
    this.position = position;
  }
  toLogical(scaleFactor) {
    return this.position.toLogical(scaleFactor);
  }
  toPhysical(scaleFactor) {
    return this.position.toPhysical(scaleFactor);
  }
  [SERIALIZE_TO_IPC_FN]() {
    return { [this.position.type]: this.position[SERIALIZE_TO_IPC_FN]() };
  }
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

// A bare size or position from page code travels in the wrapper's form.
function asSize(size) {
  return size instanceof Size ? size : new Size(size);
}
function asPosition(position) {
  return position instanceof Position ? position : new Position(position);
}

const dpi = Object.freeze({ LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize, Position, Size });
