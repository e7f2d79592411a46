// path: the desktop's folders and path texts, resolved by the shell.

const BaseDirectory = Object.freeze({
  Audio: 1,
  Cache: 2,
  Config: 3,
  Data: 4,
  LocalData: 5,
  Document: 6,
  Download: 7,
  Picture: 8,
  Public: 9,
  Video: 10,
  Resource: 11,
  Temp: 12,
  AppConfig: 13,
  AppData: 14,
  AppLocalData: 15,
  AppCache: 16,
  AppLog: 17,
  Desktop: 18,
  Executable: 19,
  Font: 20,
  Home: 21,
  Runtime: 22,
  Template: 23,
});

function directoryOf(directory) {
  return () => invoke("plugin:path|resolve_directory", { directory });
}

const path = Object.freeze({
  BaseDirectory,
  appCacheDir: directoryOf(BaseDirectory.AppCache),
  appConfigDir: directoryOf(BaseDirectory.AppConfig),
  appDataDir: directoryOf(BaseDirectory.AppData),
  appLocalDataDir: directoryOf(BaseDirectory.AppLocalData),
  appLogDir: directoryOf(BaseDirectory.AppLog),
  audioDir: directoryOf(BaseDirectory.Audio),
  cacheDir: directoryOf(BaseDirectory.Cache),
  configDir: directoryOf(BaseDirectory.Config),
  dataDir: directoryOf(BaseDirectory.Data),
  desktopDir: directoryOf(BaseDirectory.Desktop),
  documentDir: directoryOf(BaseDirectory.Document),
  downloadDir: directoryOf(BaseDirectory.Download),
  executableDir: directoryOf(BaseDirectory.Executable),
  fontDir: directoryOf(BaseDirectory.Font),
  homeDir: directoryOf(BaseDirectory.Home),
  localDataDir: directoryOf(BaseDirectory.LocalData),
  pictureDir: directoryOf(BaseDirectory.Picture),
  publicDir: directoryOf(BaseDirectory.Public),
  resourceDir: directoryOf(BaseDirectory.Resource),
  runtimeDir: directoryOf(BaseDirectory.Runtime),
  tempDir: directoryOf(BaseDirectory.Temp),
  templateDir: directoryOf(BaseDirectory.Template),
  videoDir: directoryOf(BaseDirectory.Video),
  async resolveResource(resourcePath) {
    return invoke("plugin:path|resolve_directory", { directory: BaseDirectory.Resource, path: resourcePath });
  },
  async basename(path, ext) {
    return invoke("plugin:path|basename", { path, ext });
  },
  async dirname(path) {
    return invoke("plugin:path|dirname", { path });
  },
  async extname(path) {
    return invoke("plugin:path|extname", { path });
  },
  async isAbsolute(path) {
    return invoke("plugin:path|is_absolute", { path });
  },
  async join(...paths) {
    return invoke("plugin:path|join", { paths });
  },
  async normalize(path) {
    return invoke("plugin:path|normalize", { path });
  },
  async resolve(...paths) {
    return invoke("plugin:path|resolve", { paths });
  },
  sep() {
    return internals().plugins.path.sep;
  },
  delimiter() {
    return internals().plugins.path.delimiter;
  },
});
