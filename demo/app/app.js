// Demo workbench: all data is local, nothing leaves the page.
(function () {
  "use strict";

  var CHANNELS = { wx: "微信", web: "网页", app: "App" };

  var QUICK_REPLIES = [
    "您好，我是客服小林，很高兴为您服务～",
    "请您提供一下订单号，我马上为您查询。",
    "已为您登记，预计 24 小时内处理完成。",
    "非常抱歉给您带来不便，我们会尽快处理。",
    "感谢您的耐心等待！",
    "请问还有其他可以帮您的吗？"
  ];

  var conversations = [
    {
      id: "c1001", name: "王丽华", channel: "wx", status: "active", wait: "02:15", late: false, unread: 2,
      vip: "金卡会员", vipClass: "", phone: "138****6021", region: "上海市 浦东新区", since: "2019-04-12", spent: "¥18,460",
      tags: ["高价值客户", "物流敏感", "偏好微信"], warnTags: ["物流敏感"],
      orders: [
        { no: "HX2406110832", item: "Aurel 无线降噪耳机 Pro", amount: "¥899.00", state: "运输中", cls: "ship", time: "06-11 10:32" },
        { no: "HX2405200417", item: "快充氮化镓充电器 65W", amount: "¥149.00", state: "已签收", cls: "done", time: "05-20 21:04" }
      ],
      history: [["06-02", "咨询发票开具", "已解决"], ["05-21", "充电器发货时间", "已解决"]],
      messages: [
        { from: "sys", text: "客户通过 微信公众号 发起会话" },
        { from: "cust", time: "14:02", text: "你好，我 6 月 11 号买的耳机，物流三天都没更新了" },
        { from: "me", time: "14:02", text: "您好，我是客服小林，很高兴为您服务～" },
        { from: "me", time: "14:03", text: "请您提供一下订单号，我马上为您查询。" },
        { from: "cust", time: "14:04", order: 0 },
        { from: "cust", time: "14:04", text: "就是这个，能帮我查一下到哪了吗？我周末要出差，挺着急的" }
      ]
    },
    {
      id: "c1002", name: "张敏", channel: "app", status: "active", wait: "06:48", late: true, unread: 3,
      vip: "银卡会员", vipClass: "silver", phone: "186****3390", region: "杭州市 西湖区", since: "2021-09-03", spent: "¥4,215",
      tags: ["退款中", "首次咨询"], warnTags: ["退款中"],
      orders: [
        { no: "HX2406080215", item: "真丝印花连衣裙 M 码", amount: "¥569.00", state: "退款中", cls: "refund", time: "06-08 09:15" }
      ],
      history: [],
      messages: [
        { from: "sys", text: "客户通过 Halvex App 发起会话" },
        { from: "cust", time: "13:51", text: "我的退款申请已经通过了，钱什么时候能到账？" },
        { from: "cust", time: "13:53", text: "已经过去三天了" },
        { from: "cust", time: "13:58", text: "有人在吗？" }
      ]
    },
    {
      id: "c1003", name: "陈建国", channel: "web", status: "active", wait: "04:10", late: false, unread: 1,
      vip: "普通会员", vipClass: "none", phone: "139****7782", region: "北京市 朝阳区", since: "2022-12-19", spent: "¥2,380",
      tags: ["企业采购", "需要专票"], warnTags: [],
      orders: [
        { no: "HX2406030951", item: "人体工学办公椅 ×4", amount: "¥2,380.00", state: "已签收", cls: "done", time: "06-03 15:40" }
      ],
      history: [["06-05", "批量采购优惠", "已解决"]],
      messages: [
        { from: "sys", text: "客户通过 官网在线咨询 发起会话" },
        { from: "cust", time: "13:40", text: "你好，上周开的发票抬头填错了，公司名称少了“科技”两个字" },
        { from: "me", time: "13:41", text: "您好，发票信息有误是可以申请重开的，请问需要开增值税专用发票还是普通发票？" },
        { from: "cust", time: "13:56", text: "专票，税号我一会儿发你，可以重开吗？" }
      ]
    },
    {
      id: "c1004", name: "孙浩", channel: "app", status: "active", wait: "01:02", late: false, unread: 1,
      vip: "金卡会员", vipClass: "", phone: "150****1208", region: "成都市 高新区", since: "2020-06-30", spent: "¥9,730",
      tags: ["优惠券问题", "活跃用户"], warnTags: [],
      orders: [
        { no: "HX2406120004", item: "智能空气炸锅 5L", amount: "¥399.00", state: "待付款", cls: "pay", time: "06-12 00:04" }
      ],
      history: [["04-18", "积分兑换失败", "已解决"]],
      messages: [
        { from: "sys", text: "客户通过 Halvex App 发起会话" },
        { from: "cust", time: "14:05", text: "满 300 减 50 的券为什么结算时用不了？" }
      ]
    },
    {
      id: "c1005", name: "刘洋", channel: "wx", status: "active", wait: "12:30", late: false, unread: 0,
      vip: "普通会员", vipClass: "none", phone: "177****5546", region: "广州市 天河区", since: "2023-02-14", spent: "¥1,096",
      tags: ["已安抚"], warnTags: [],
      orders: [
        { no: "HX2405290731", item: "运动跑鞋 42 码", amount: "¥459.00", state: "已签收", cls: "done", time: "05-29 07:31" }
      ],
      history: [],
      messages: [
        { from: "sys", text: "客户通过 微信公众号 发起会话" },
        { from: "cust", time: "13:30", text: "鞋子有点开胶，能换吗？" },
        { from: "me", time: "13:32", text: "非常抱歉给您带来不便，您的订单还在质保期内，我已为您登记换货，快递员明天上门取件。" },
        { from: "cust", time: "13:35", text: "好的，谢谢你" }
      ]
    },
    {
      id: "c1006", name: "周婷", channel: "web", status: "waiting", wait: "03:25", late: false, unread: 1,
      vip: "银卡会员", vipClass: "silver", phone: "135****0917", region: "南京市 鼓楼区", since: "2021-03-08", spent: "¥3,870",
      tags: ["尺码咨询"], warnTags: [],
      orders: [
        { no: "HX2406100618", item: "羊毛混纺大衣 S 码", amount: "¥1,299.00", state: "已签收", cls: "done", time: "06-10 18:06" }
      ],
      history: [],
      messages: [
        { from: "sys", text: "客户通过 官网在线咨询 进入排队" },
        { from: "cust", time: "14:01", text: "大衣尺码偏小，想换大一号，还有货吗？" }
      ]
    },
    {
      id: "c1007", name: "吴磊", channel: "wx", status: "waiting", wait: "01:40", late: false, unread: 2,
      vip: "普通会员", vipClass: "none", phone: "188****4471", region: "武汉市 洪山区", since: "2024-01-22", spent: "¥268",
      tags: ["新客户"], warnTags: [],
      orders: [],
      history: [],
      messages: [
        { from: "sys", text: "客户通过 微信公众号 进入排队" },
        { from: "cust", time: "14:03", text: "请问你们支持货到付款吗？" },
        { from: "cust", time: "14:03", text: "还有，偏远地区包邮吗" }
      ]
    },
    {
      id: "c1008", name: "郑佳", channel: "app", status: "closed", wait: "已结束", late: false, unread: 0,
      vip: "金卡会员", vipClass: "", phone: "131****2650", region: "深圳市 南山区", since: "2018-11-05", spent: "¥26,120",
      tags: ["高价值客户"], warnTags: [],
      orders: [
        { no: "HX2406090120", item: "4K 显示器 27 英寸", amount: "¥1,999.00", state: "已签收", cls: "done", time: "06-09 01:20" }
      ],
      history: [["06-12", "显示器坏点", "已解决"]],
      messages: [
        { from: "sys", text: "客户通过 Halvex App 发起会话" },
        { from: "cust", time: "11:20", text: "显示器有一个坏点，可以换新吗？" },
        { from: "me", time: "11:22", text: "可以的，已为您安排换新，新机预计后天送达。" },
        { from: "cust", time: "11:23", text: "太好了，谢谢" },
        { from: "sys", text: "会话已结束 · 客户评价：非常满意" }
      ]
    }
  ];

  var state = { filter: "active", currentId: "c1001", query: "" };
  var served = 23;

  function $(id) { return document.getElementById(id); }

  function el(tag, cls, text) {
    var node = document.createElement(tag);
    if (cls) node.className = cls;
    if (text != null) node.textContent = text;
    return node;
  }

  // Stable colour per customer so the avatar doesn't change between renders.
  function colourOf(conv) {
    var n = 0;
    for (var i = 0; i < conv.id.length; i++) n = (n * 31 + conv.id.charCodeAt(i)) % 997;
    return "c" + (n % 6);
  }

  function avatar(conv, extra) {
    var a = el("span", "avatar " + colourOf(conv) + (extra ? " " + extra : ""), conv.name.charAt(0));
    a.setAttribute("aria-hidden", "true");
    return a;
  }

  function find(id) {
    for (var i = 0; i < conversations.length; i++) if (conversations[i].id === id) return conversations[i];
    return null;
  }

  function lastText(conv) {
    for (var i = conv.messages.length - 1; i >= 0; i--) {
      var m = conv.messages[i];
      if (m.from === "sys") continue;
      var prefix = m.from === "me" ? "我：" : "";
      return prefix + (m.order != null ? "[订单] " + conv.orders[m.order].item : m.text);
    }
    return "";
  }

  function nowHHMM() {
    var d = new Date();
    return String(d.getHours()).padStart(2, "0") + ":" + String(d.getMinutes()).padStart(2, "0");
  }

  // ---- queue ----
  function renderQueue() {
    var list = $("conv-list");
    list.textContent = "";
    var counts = { active: 0, waiting: 0, closed: 0 };
    conversations.forEach(function (c) { counts[c.status]++; });
    $("count-active").textContent = counts.active;
    $("count-waiting").textContent = counts.waiting;
    $("count-closed").textContent = counts.closed;
    $("queue-total").textContent = "排队 " + counts.waiting + " 人";

    var q = state.query.trim().toLowerCase();
    var shown = conversations.filter(function (c) {
      if (c.status !== state.filter) return false;
      if (!q) return true;
      return c.name.toLowerCase().indexOf(q) >= 0 || lastText(c).toLowerCase().indexOf(q) >= 0;
    });

    if (!shown.length) {
      list.appendChild(el("li", "empty", q ? "没有匹配的会话" : "暂无会话"));
      return;
    }

    shown.forEach(function (c) {
      var li = el("li", "conv" + (c.id === state.currentId ? " active" : ""));
      li.dataset.convId = c.id;
      li.setAttribute("role", "button");
      li.tabIndex = 0;
      li.appendChild(avatar(c));
      var main = el("div", "conv-main");
      var top = el("div", "conv-top");
      top.appendChild(el("span", "conv-name", c.name));
      top.appendChild(el("span", "channel " + c.channel, CHANNELS[c.channel]));
      var t = el("span", "conv-time" + (c.late ? " late" : ""),
        c.status === "closed" ? c.wait : (c.status === "waiting" ? "排队 " : "等待 ") + c.wait);
      top.appendChild(t);
      var bottom = el("div", "conv-bottom");
      bottom.appendChild(el("span", "conv-msg", lastText(c)));
      if (c.unread > 0) bottom.appendChild(el("span", "badge", c.unread > 99 ? "99+" : String(c.unread)));
      main.appendChild(top);
      main.appendChild(bottom);
      li.appendChild(main);
      list.appendChild(li);
    });
  }

  // ---- chat ----
  function renderOrderCard(order) {
    var card = el("div", "order-card");
    card.appendChild(el("div", "order-thumb", "订单"));
    var info = el("div");
    info.appendChild(el("b", null, order.item));
    info.appendChild(el("small", null, "订单号 " + order.no + " · " + order.amount));
    card.appendChild(info);
    return card;
  }

  function renderMessage(conv, m) {
    if (m.from === "sys") return el("div", "sys", m.text);
    var row = el("div", "msg" + (m.from === "me" ? " me" : ""));
    row.appendChild(m.from === "me" ? agentAvatar() : avatar(conv));
    var body = el("div", "msg-body");
    body.appendChild(el("span", "msg-meta", (m.from === "me" ? "林晓雯 " : conv.name + " ") + m.time));
    if (m.order != null) body.appendChild(renderOrderCard(conv.orders[m.order]));
    else body.appendChild(el("div", "bubble", m.text));
    row.appendChild(body);
    return row;
  }

  function agentAvatar() {
    var a = el("span", "avatar", "林");
    a.style.background = "#4f7cff";
    a.setAttribute("aria-hidden", "true");
    return a;
  }

  function renderThread() {
    var conv = find(state.currentId);
    var thread = $("thread");
    thread.textContent = "";
    if (!conv) return;
    thread.appendChild(el("div", "day", "今天"));
    conv.messages.forEach(function (m) { thread.appendChild(renderMessage(conv, m)); });
    thread.scrollTop = thread.scrollHeight;
  }

  function renderHeader() {
    var conv = find(state.currentId);
    if (!conv) return;
    var av = $("chat-avatar");
    av.className = "avatar " + colourOf(conv);
    av.textContent = conv.name.charAt(0);
    $("chat-name").textContent = conv.name;
    var ch = $("chat-channel");
    ch.className = "channel " + conv.channel;
    ch.textContent = CHANNELS[conv.channel];
    var sub = { active: "会话进行中 · 已等待 " + conv.wait, waiting: "排队中 · 已等待 " + conv.wait, closed: "会话已结束" }[conv.status];
    var subEl = $("chat-sub");
    subEl.textContent = sub;
    subEl.appendChild(el("span", "chat-id", " · 会话编号 " + conv.id.toUpperCase()));
    var closed = conv.status === "closed";
    $("end-btn").disabled = closed;
    $("send-btn").disabled = closed;
    $("reply-input").disabled = closed;
    $("reply-input").placeholder = closed ? "会话已结束，无法继续回复" :
      conv.status === "waiting" ? "发送消息即接入该会话…" : "输入回复内容…";
  }

  // ---- profile ----
  function renderProfile() {
    var conv = find(state.currentId);
    var box = $("profile");
    box.textContent = "";
    if (!conv) return;

    var card = el("div", "pcard");
    card.appendChild(avatar(conv));
    var who = el("div");
    var nm = el("div", "pcard-name", conv.name);
    nm.appendChild(el("span", "vip " + conv.vipClass, conv.vip));
    who.appendChild(nm);
    who.appendChild(el("small", null, "客户 ID " + conv.id.replace("c", "U20") + " · " + CHANNELS[conv.channel] + "来源"));
    card.appendChild(who);
    box.appendChild(card);

    var info = el("div", "section");
    info.appendChild(el("h3", null, "基本信息"));
    var kv = el("dl", "kv");
    [["手机号", conv.phone], ["所在地区", conv.region], ["注册时间", conv.since], ["累计消费", conv.spent],
     ["订单数", String(conv.orders.length + conv.history.length * 2 + 3)]].forEach(function (p) {
      kv.appendChild(el("dt", null, p[0]));
      kv.appendChild(el("dd", null, p[1]));
    });
    info.appendChild(kv);
    box.appendChild(info);

    var tags = el("div", "section");
    tags.appendChild(el("h3", null, "客户标签"));
    var tl = el("div", "tags");
    conv.tags.forEach(function (t) {
      tl.appendChild(el("span", "tag" + (conv.warnTags.indexOf(t) >= 0 ? " warn" : ""), t));
    });
    tl.appendChild(el("span", "tag add", "+ 添加"));
    tags.appendChild(tl);
    box.appendChild(tags);

    var orders = el("div", "section");
    orders.appendChild(el("h3", null, "最近订单"));
    if (!conv.orders.length) orders.appendChild(el("div", "empty", "暂无订单"));
    conv.orders.forEach(function (o) {
      var card = el("div", "order");
      var head = el("div", "order-head");
      head.appendChild(el("span", null, o.no));
      head.appendChild(el("span", null, o.time));
      card.appendChild(head);
      card.appendChild(el("div", "order-item", o.item));
      var foot = el("div", "order-foot");
      foot.appendChild(el("b", null, o.amount));
      foot.appendChild(el("span", "state " + o.cls, o.state));
      card.appendChild(foot);
      orders.appendChild(card);
    });
    box.appendChild(orders);

    if (conv.history.length) {
      var hist = el("div", "section");
      hist.appendChild(el("h3", null, "服务记录"));
      var ul = el("ul", "history");
      conv.history.forEach(function (h) {
        var li = el("li");
        li.appendChild(el("span", null, h[0]));
        li.appendChild(el("b", null, h[1]));
        li.appendChild(el("span", null, h[2]));
        ul.appendChild(li);
      });
      hist.appendChild(ul);
      box.appendChild(hist);
    }

    var note = el("div", "section");
    note.appendChild(el("h3", null, "服务备注"));
    var ta = el("textarea", "note");
    ta.placeholder = "记录本次沟通要点，仅内部可见";
    ta.value = conv.note || "";
    ta.addEventListener("input", function () { conv.note = ta.value; });
    note.appendChild(ta);
    box.appendChild(note);
  }

  function renderAll() {
    renderQueue();
    renderHeader();
    renderThread();
    renderProfile();
  }

  // ---- actions ----
  function openConversation(id) {
    var conv = find(id);
    if (!conv) return;
    state.currentId = id;
    conv.unread = 0;
    renderAll();
    var input = $("reply-input");
    if (!input.disabled) input.focus();
  }

  function send(text) {
    var conv = find(state.currentId);
    text = (text || "").trim();
    if (!conv || !text || conv.status === "closed") return false;
    if (conv.status === "waiting") {
      conv.status = "active";
      conv.messages.push({ from: "sys", text: "您已接入该会话" });
      state.filter = "active";
      syncTabs();
    }
    conv.messages.push({ from: "me", time: nowHHMM(), text: text.slice(0, 500) });
    conv.unread = 0;
    renderQueue();
    renderHeader();
    var thread = $("thread");
    thread.appendChild(renderMessage(conv, conv.messages[conv.messages.length - 1]));
    thread.scrollTop = thread.scrollHeight;
    return true;
  }

  function endConversation() {
    var conv = find(state.currentId);
    if (!conv || conv.status === "closed") return;
    conv.status = "closed";
    conv.wait = "已结束";
    conv.messages.push({ from: "sys", text: "会话已结束 · 已邀请客户评价" });
    served++;
    $("stat-served").textContent = served;
    renderAll();
  }

  function syncTabs() {
    Array.prototype.forEach.call(document.querySelectorAll(".tab"), function (t) {
      t.classList.toggle("active", t.dataset.filter === state.filter);
    });
  }

  function updateCount() {
    var n = $("reply-input").value.length;
    $("char-count").textContent = n + " / 500";
  }

  function init() {
    var input = $("reply-input");
    input.maxLength = 500;

    $("conv-list").addEventListener("click", function (e) {
      var li = e.target.closest(".conv");
      if (li) openConversation(li.dataset.convId);
    });
    $("conv-list").addEventListener("keydown", function (e) {
      var li = e.target.closest(".conv");
      if (li && (e.key === "Enter" || e.key === " ")) {
        e.preventDefault();
        openConversation(li.dataset.convId);
      }
    });

    Array.prototype.forEach.call(document.querySelectorAll(".tab"), function (t) {
      t.addEventListener("click", function () {
        state.filter = t.dataset.filter;
        syncTabs();
        renderQueue();
      });
    });

    $("queue-search").addEventListener("input", function (e) {
      state.query = e.target.value;
      renderQueue();
    });

    var quick = $("quick-list");
    QUICK_REPLIES.forEach(function (q) {
      var b = el("button", "chip", q.length > 14 ? q.slice(0, 13) + "…" : q);
      b.type = "button";
      b.title = q;
      b.addEventListener("click", function () {
        if (input.disabled) return;
        input.value = input.value ? input.value + q : q;
        updateCount();
        input.focus();
      });
      quick.appendChild(b);
    });

    $("send-btn").addEventListener("click", function () {
      if (send(input.value)) { input.value = ""; updateCount(); }
      input.focus();
    });
    input.addEventListener("keydown", function (e) {
      if (e.key === "Enter" && !e.shiftKey && !e.isComposing) {
        e.preventDefault();
        if (send(input.value)) { input.value = ""; updateCount(); }
      }
    });
    input.addEventListener("input", updateCount);

    $("end-btn").addEventListener("click", endConversation);

    $("agent-status").addEventListener("change", function (e) {
      $("status-dot").className = "dot " + e.target.value;
    });

    renderAll();
    conversations[0].unread = 0;
    renderQueue();
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
