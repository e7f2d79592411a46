// image: pictures the shell holds for menus and status-bar icons.

class Image extends Resource {
  static async new(rgba, width, height) {
    return new Image(await invoke("plugin:image|new", { rgba: transformImage(rgba), width, height }));
  }
  static async fromBytes(bytes) {
    return new Image(await invoke("plugin:image|from_bytes", { bytes: transformImage(bytes) }));
  }
  static async fromPath(path) {
    return new Image(await invoke("plugin:image|from_path", { path }));
  }
  async rgba() {
    return new Uint8Array(await invoke("plugin:image|rgba", { rid: this.rid }));
  }
  async size() {
    return invoke("plugin:image|size", { rid: this.rid });
  }
}

// What an image argument travels as: a resource id, a path, or its bytes.
function transformImage(image) {
  if (image == null) return null;
  if (typeof image === "string") return image;
  if (image instanceof Image) return image.rid;
  if (image instanceof ArrayBuffer) return Array.from(new Uint8Array(image));
  if (ArrayBuffer.isView(image)) return Array.from(new Uint8Array(image.buffer, image.byteOffset, image.byteLength));
  return image;
}

const image = Object.freeze({ Image, transformImage });
