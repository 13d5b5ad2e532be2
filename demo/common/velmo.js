// The demo pages' road to window.external.velmo.
//
// The runtime's methods are synchronous: each returns its value or throws. Outside the app store,
// every method that the call gate does not free takes the window's access key as an extra first
// argument. A page gets the key with the client token of its address ("clienttoken="), once.
"use strict";

const Velmo = (() => {
  // The methods that the call gate lets through without the key, by name on whichever object.
  const kFreeMethods = new Set(["setEvent", "getKey", "getVersion", "setKey", "postMessage",
                                "unloadPage", "onMessage", "close", "notifyParent"]);
  const query = new URLSearchParams(location.search);
  // The runtime appends the token to the address, which puts it in the fragment where there is one.
  const token = query.get("clienttoken") ||
      new URLSearchParams(location.hash.replace(/^#[^&]*/, "")).get("clienttoken") || "0";
  const clientEvents = new Map();
  let key = null;
  let trusted = false;
  let sinkSet = false;
  let missingSaid = false;

  function describe(value) {
    if (value === undefined) return "nothing";
    if (typeof value === "string") return "\"" + value + "\"";
    if (value === null || typeof value !== "object") return JSON.stringify(value);
    // Result objects of the runtime are no plain objects; their members are read one by one.
    const members = {};
    for (const name of Object.keys(value)) members[name] = value[name];
    return JSON.stringify(members);
  }

  // Long answers, such as app lists, are cut to one or two lines.
  const kMaxLogText = 160;

  function log(text, kind) {
    const panel = document.getElementById("log");
    if (!panel) return;
    const line = document.createElement("div");
    const shown = text.length > kMaxLogText ? text.slice(0, kMaxLogText) + "\u2026" : text;
    line.textContent = new Date().toLocaleTimeString() + "  " + shown;
    if (kind) line.className = kind;
    panel.append(line);
    panel.scrollTop = panel.scrollHeight;
  }

  function root() {
    return (window.external && window.external.velmo) || null;
  }

  // "system.getVersion" and its arguments; the key goes first where the gate wants it.
  function call(path, ...args) {
    const velmo = root();
    if (!velmo) {
      if (!missingSaid) log("window.external.velmo is missing: open this page as the main page of a Velmo window", "error");
      missingSaid = true;
      return undefined;
    }
    const names = path.split(".");
    const method = names.pop();
    let target = velmo;
    for (const name of names) target = target[name];
    const needsKey = !trusted && !kFreeMethods.has(method);
    if (needsKey && key === null) {
      log(path + ": the access key is missing", "error");
      return undefined;
    }
    try {
      const result = needsKey ? target[method](key, ...args) : target[method](...args);
      log(path + " -> " + describe(result));
      return result;
    } catch (error) {
      log(path + " failed: " + error, "error");
      return undefined;
    }
  }

  // The app store passes trusted = true: the gate lets its pages through without a key.
  function start(options = {}) {
    trusted = !!options.trusted;
    if (!root()) {
      log("window.external.velmo is missing: open this page as the main page of a Velmo window", "error");
      missingSaid = true;
      return false;
    }
    if (trusted) return true;
    const answer = call("system.getKey", { clientToken: Number(token) });
    key = answer ? answer.key : null;
    return key !== null;
  }

  function dispatchClientEvent(text) {
    let envelope;
    try {
      envelope = JSON.parse(text);
    } catch (error) {
      log("a client event that is no JSON: " + text, "error");
      return;
    }
    log("event " + envelope.cmd + " " + JSON.stringify(envelope.result), "event");
    for (const listener of clientEvents.get(envelope.cmd) || []) listener(envelope.result);
  }

  // A client event: the envelope's result, {ret, data}, after addEvent of that name.
  function on(name, listener) {
    if (!sinkSet) sinkSet = call("onClientEvent", dispatchClientEvent) !== undefined;
    if (!clientEvents.has(name)) {
      clientEvents.set(name, []);
      call("addEvent", { eventName: name });
    }
    clientEvents.get(name).push(listener);
  }

  // A named callback, which gets a parameter object.
  function callback(name, listener) {
    call("setEvent", name, (param) => {
      log("callback " + name + " " + describe(param), "event");
      listener(param);
    });
  }

  // The key that another page of the window has handed over, for a page without a client token.
  function useKey(handed) {
    key = handed;
  }

  return { call, callback, describe, log, on, query, start, token, useKey, get key() { return key; } };
})();
