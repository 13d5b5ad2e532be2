"use strict";

const panel = document.getElementById("log");
const show = (text) => { panel.textContent += text + "\n"; };
const hex = (code) => "0x" + (code >>> 0).toString(16).toUpperCase();

// Not "velmo", which would hide the page's own global velmo object from the runtime.
const api = window.external && window.external.velmo;
if (!api) {
  show("No window.external.velmo: open this page in a Velmo window.");
} else {
  try {
    // The window's access key, in exchange for the client token of this page's address.
    const token = Number(new URLSearchParams(location.search).get("clienttoken"));
    const key = api.system.getKey({ clientToken: token }).key;
    show("key: " + key);
    api.window.removeLoading(key);

    // A free method takes no key; every other method takes it as an extra first argument.
    show("version: " + api.system.getVersion().version);
    show("instance: " + api.system.getInstanceID(key));
    const start = api.app.getStartInfo(key);
    show("started by \"" + start.startSource + "\" at " + start.startTime);
    const info = api.app.queryInfo(key, { field: ["name", "version"], clientToken: String(token) });
    show("app: " + info.name + " " + info.version);
    api.window.setTitle(key, { title: "API example (" + info.name + ")" });

    // A refused or failed call throws; the code is the error's number.
    try {
      api.window.setTitle({ title: "no key" });
    } catch (error) {
      show("setTitle without the key: " + hex(error.number));
    }

    // Client events: one function takes every envelope, addEvent picks the names.
    api.onClientEvent(key, (text) => {
      const envelope = JSON.parse(text);
      show("event " + envelope.cmd + ": " + JSON.stringify(envelope.result));
    });
    api.addEvent(key, { eventName: "window.resize" });
    api.addEvent(key, { eventName: "system.netConnect" });

    // A named callback: window.postMessage calls the page's function of that name.
    api.setEvent("example.note", (param) => show("example.note: " + param.text));

    document.getElementById("resize").onclick = () =>
      api.window.setWinSize(key, { cx: 700 + Math.round(Math.random() * 100), cy: 520 });
    document.getElementById("post").onclick = () =>
      api.window.postMessage({ eventName: "example.note", text: "hello" });
  } catch (error) {
    show("failed: " + error.message);
  }
}
