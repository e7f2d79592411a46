// Channel: ordered messages from the shell to one page callback. The shell
// numbers its messages; early ones wait here until their turn, and the end
// item drops the callback once every message before it was passed on.
class Channel {
  #onmessage = () => {};
  #nextIndex = 0;
  #pending = new Map();
  #endIndex = undefined;

  constructor(onmessage) {
    if (onmessage) this.#onmessage = onmessage;
    this.id = transformCallback((item) => this.#receive(item));
  }

  #receive(item) {
    if ("end" in item) {
      if (item.index === this.#nextIndex) this.#close();
      else this.#endIndex = item.index;
      return;
    }
    if (item.index !== this.#nextIndex) {
      this.#pending.set(item.index, item.message);
      return;
    }
    this.#deliver(item.message);
    while (this.#pending.has(this.#nextIndex)) {
      const message = this.#pending.get(this.#nextIndex);
      this.#pending.delete(this.#nextIndex);
      this.#deliver(message);
    }
    if (this.#nextIndex === this.#endIndex) this.#close();
  }

  #deliver(message) {
    this.#nextIndex += 1;
    try {
      this.#onmessage(message);
    } catch (e) {
      // A failing handler must not stop the messages after it.
      queueMicrotask(() => {
        throw e;
      });
    }
  }

  #close() {
    unregisterCallback(this.id);
  }

  set onmessage(handler) {
    this.#onmessage = handler;
  }
  get onmessage() {
    return this.#onmessage;
  }

  [SERIALIZE_TO_IPC_FN]() {
    return `__CHANNEL__:${this.id}`;
  }
  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}
