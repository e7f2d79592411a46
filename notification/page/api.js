// The `notification` member of the global API object: the richer interface
// for pages written against the shell.
(function () {
  'use strict';
  const api = window.__HALVEX__;
  if (!api) return;
  const invoke = (name, args) => window.__HALVEX_INTERNALS__.invoke('plugin:notification|' + name, args);

  class Schedule {
    constructor(at, interval, every) {
      this.at = at;
      this.interval = interval;
      this.every = every;
    }
    static at(date, repeating = false, allowWhileIdle = false) {
      return new Schedule({ date, repeating, allowWhileIdle }, undefined, undefined);
    }
    static interval(interval, allowWhileIdle = false) {
      return new Schedule(undefined, { interval, allowWhileIdle }, undefined);
    }
    static every(kind, count, allowWhileIdle = false) {
      return new Schedule(undefined, undefined, { interval: kind, count, allowWhileIdle });
    }
  }

  const ScheduleEvery = Object.freeze({
    Year: 'year',
    Month: 'month',
    TwoWeeks: 'twoWeeks',
    Week: 'week',
    Day: 'day',
    Hour: 'hour',
    Minute: 'minute',
    Second: 'second',
  });

  // A numeric enumeration that also maps each value back to its name.
  function numericEnum(members) {
    const e = {};
    for (const [name, value] of Object.entries(members)) {
      e[name] = value;
      e[value] = name;
    }
    return e;
  }
  const Importance = numericEnum({ None: 0, Min: 1, Low: 2, Default: 3, High: 4 });
  const Visibility = numericEnum({ Secret: -1, Private: 0, Public: 1 });

  async function done(promise) {
    await promise;
  }

  api.notification = {
    sendNotification(options) {
      if (typeof options === 'string') new window.Notification(options);
      else new window.Notification(options.title, options);
    },
    requestPermission() {
      return window.Notification.requestPermission();
    },
    async isPermissionGranted() {
      if (window.Notification.permission !== 'default') return window.Notification.permission === 'granted';
      return invoke('is_permission_granted');
    },
    registerActionTypes: (types) => done(invoke('register_action_types', { types })),
    pending: () => invoke('get_pending'),
    cancel: (notifications) => done(invoke('cancel', { notifications })),
    cancelAll: () => done(invoke('cancel')),
    active: () => invoke('get_active'),
    removeActive: (notifications) => done(invoke('remove_active', { notifications })),
    removeAllActive: () => done(invoke('remove_active')),
    createChannel: (channel) => done(invoke('create_channel', { ...channel })),
    removeChannel: (id) => done(invoke('delete_channel', { id })),
    channels: () => invoke('list_channels'),
    onNotificationReceived: (callback) => api.core.addPluginListener('notification', 'notification', callback),
    onAction: (callback) => api.core.addPluginListener('notification', 'actionPerformed', callback),
    Schedule,
    ScheduleEvery,
    Importance,
    Visibility,
  };
})();
