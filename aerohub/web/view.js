// The bridge seen through its own WebSocket, as any client sees it: polls the user's aircraft,
// asks for airports and AI aircraft, relays commands, and shows what the bridge pushes.
'use strict';

const SVG = 'http://www.w3.org/2000/svg';
const METRES_PER_DEGREE = 111319.49;
const PUSHES = new Set(['AiCraftData', 'MicState', 'ToggleOnTop', 'FirstButton']);
// Texts another rule of the bridge claims; the relay box sends only what the bridge relays.
const WORDS = ['GetData', 'ping', 'Quit', 'KeyBindReload', 'GetFacilitiesData'];
const PREFIXES = ['FacilitiesJson:', 'TrafficFacilitiesJson:', 'LoadFacilitiesData:', 'LoadTrafficFacilitiesData:',
  'RequestAIInfoData:', 'GetAirportFile:'];
const AI_QUIET_MS = 2000;     // an aircraft nobody asked about for this long is asked about again
const AI_ANSWER_MS = 4000;    // an unanswered question means the aircraft is gone
const AI_FORGET_MS = 30000;   // a removed aircraft stays listed this long
const HOTKEY_SHOWN_MS = 1500; // a hotkey repeats every second while held
const HARVEST_MS = 120000;
const STALE_MS = 5000;

const $ = (id) => document.getElementById(id);
const port = Number(document.querySelector('meta[name="aerohub-websocket-port"]').content);

let ws = null;
let replies = [];        // what each outstanding reply answers, in the order the bridge answers
let lastSample = null;
let lastSampleChange = 0;
let harvest = null;      // {icao, started}
let airport = null;      // the drawing's reference and projection
const aircraft = new Map();  // object id -> {payload, lastSeen, askedAt, removedAt, item}
const relays = [];

function setState(el, state, text) {
  el.dataset.state = state;
  el.textContent = text;
}

function send(text, kind) {
  if (!ws || ws.readyState !== WebSocket.OPEN) return false;
  ws.send(text);
  if (kind) replies.push(kind);
  return true;
}

function connect() {
  setState($('bridge-state'), 'connecting', 'connecting to 127.0.0.1:' + port);
  ws = new WebSocket('ws://127.0.0.1:' + port + '/sim_data');
  replies = [];
  ws.onopen = () => {
    setState($('bridge-state'), 'open', 'connected (127.0.0.1:' + port + ')');
    const icao = new URLSearchParams(location.search).get('icao');
    if (icao) showAirport(icao);
  };
  ws.onmessage = (event) => receive(String(event.data));
  ws.onclose = () => {
    setState($('bridge-state'), 'closed', 'not connected, trying again');
    setState($('sim-state'), 'unknown', 'unknown');
    for (const entry of aircraft.values()) entry.askedAt = 0;
    ws = null;
    setTimeout(connect, 2000);
  };
}

function receive(text) {
  let message = null;
  if (text.startsWith('{')) {
    try { message = JSON.parse(text); } catch (e) { message = null; }
  }
  const response = message && typeof message.response === 'string' ? message.response : null;
  if (response && PUSHES.has(response)) return pushed(response, message);
  if (response === 'AirportFile') return airportFile(message);
  const kind = replies.shift();
  if (!kind) return;
  if (kind === 'GetData') sample(text, message);
  else if (kind === 'GetFacilitiesData') facilitiesPoll(text);
  else if (kind.relay) answered(kind.relay, text);
}

// --- the user's aircraft --------------------------------------------------------------------------

function sample(text, message) {
  if (!message || message.response !== 'OwnselfData' || !message.payload) {
    lastSample = null;
    setState($('sim-state'), 'no-data', 'no sample: not connected to a simulator');
    return;
  }
  if (text !== lastSample) {
    lastSample = text;
    lastSampleChange = Date.now();
  }
  const stale = Date.now() - lastSampleChange > STALE_MS;
  setState($('sim-state'), stale ? 'stale' : 'sampling',
    stale ? 'connected, no new sample for ' + Math.round((Date.now() - lastSampleChange) / 1000) + ' s'
      : 'connected, sampling');
  const p = message.payload;
  $('position').textContent = fixed(p.latitude, 5) + ', ' + fixed(p.longitude, 5);
  $('altitude').textContent = fixed(p.altitude, 0) + ' ft';
  $('heading').textContent = fixed(p.heading_true, 0) + '° true';
  $('ground-speed').textContent = fixed(p.ground_velocity, 0) + ' kt';
  $('on-ground').textContent = p.sim_on_ground ? 'yes' : 'no';
  $('atc-type').textContent = [p.atc_type, p.atc_model].filter(Boolean).join(' ') || '–';
  drawTraffic();
}

function fixed(value, digits) {
  return typeof value === 'number' ? value.toFixed(digits) : '–';
}

// --- pushes ---------------------------------------------------------------------------------------

const hotkeyTimers = {};

function pushed(response, message) {
  if (response === 'AiCraftData') return aiData(message);
  if (response === 'MicState') {
    const on = message.payload && message.payload.microphone_state === 'on';
    hold($('key-ptt'), on);
    return;
  }
  const item = response === 'ToggleOnTop' ? $('key-toggle') : $('key-first');
  hold(item, true);
  item.querySelector('small').textContent = 'last ' + new Date().toLocaleTimeString();
  clearTimeout(hotkeyTimers[response]);
  hotkeyTimers[response] = setTimeout(() => hold(item, false), HOTKEY_SHOWN_MS);
}

function hold(item, held) {
  item.dataset.held = String(held);
  item.querySelector('b').textContent = held ? 'held' : 'released';
}

// --- AI aircraft ----------------------------------------------------------------------------------

function aiEntry(id) {
  let entry = aircraft.get(id);
  if (!entry) {
    entry = { payload: null, lastSeen: 0, askedAt: 0, removedAt: 0, item: document.createElement('li') };
    entry.item.dataset.objectId = String(id);
    aircraft.set(id, entry);
  }
  return entry;
}

function aiData(message) {
  const id = Number(message.object_id);
  if (!Number.isInteger(id) || !message.payload) return;
  const entry = aiEntry(id);
  Object.assign(entry, { payload: message.payload, lastSeen: Date.now(), askedAt: 0, removedAt: 0 });
  listAircraft();
}

// Nobody is told when an AI aircraft goes: one that stays quiet is asked about once, and one whose
// question goes unanswered is gone (the bridge answers only for objects that exist).
function followAircraft() {
  const now = Date.now();
  for (const [id, entry] of aircraft) {
    if (entry.removedAt) {
      if (now - entry.removedAt > AI_FORGET_MS) aircraft.delete(id);
    } else if (entry.askedAt) {
      if (now - entry.askedAt > AI_ANSWER_MS) entry.removedAt = now;
    } else if (now - entry.lastSeen >= AI_QUIET_MS && send('RequestAIInfoData:' + id)) {
      entry.askedAt = now;
    }
  }
  listAircraft();
}

function listAircraft() {
  const list = $('ai-list');
  const items = [];
  for (const [id, entry] of [...aircraft].sort((a, b) => a[0] - b[0])) {
    const p = entry.payload;
    entry.item.className = entry.removedAt ? 'removed' : '';
    entry.item.textContent = '#' + id + ' ' + (p ? fixed(p.latitude, 5) + ', ' + fixed(p.longitude, 5) + ' ' +
      fixed(p.altitude, 0) + ' ft ' + fixed(p.heading, 0) + '°' : 'asked') + (entry.removedAt ? ' (removed)' : '');
    items.push(entry.item);
  }
  if (!items.length) {
    const none = document.createElement('li');
    none.className = 'empty';
    none.textContent = 'none pushed yet';
    items.push(none);
  }
  list.replaceChildren(...items);
  drawTraffic();
}

// --- airports -------------------------------------------------------------------------------------

function startHarvest(icao) {
  if (!send('LoadFacilitiesData:' + icao)) return;
  harvest = { icao, started: Date.now() };
  setState($('airport-state'), 'harvesting', 'harvesting ' + icao + '…');
}

function pollHarvest() {
  if (!harvest || replies.includes('GetFacilitiesData')) return;
  if (Date.now() - harvest.started > HARVEST_MS) {
    setState($('airport-state'), 'failed', harvest.icao + ': no harvest announced');
    harvest = null;
    return;
  }
  send('GetFacilitiesData', 'GetFacilitiesData');
}

function facilitiesPoll(text) {
  if (text !== 'FacilitiesDataReady' || !harvest) return;
  showAirport(harvest.icao);
  harvest = null;
}

function showAirport(icao) {
  send('GetAirportFile:' + icao);
}

function airportFile(message) {
  if (!message.payload || typeof message.payload !== 'object' || !message.payload.icaoId) {
    setState($('airport-state'), 'failed', 'no generated airport file for ' + message.icao);
    return;
  }
  drawAirport(message.payload);
}

function local(lat, lon) {
  const x = ((lon - airport.lon + 540) % 360 - 180) * METRES_PER_DEGREE * Math.cos(airport.lat * Math.PI / 180);
  return [x, -(lat - airport.lat) * METRES_PER_DEGREE];
}

// A label's size and outline in the drawing's own units, a fraction of its extent.
function label(scale) {
  const size = airport.size * scale;
  return { 'font-size': size, 'stroke-width': size / 5 };
}

function el(name, attrs, parent, text) {
  const node = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
  if (text !== undefined) node.textContent = text;
  if (parent) parent.appendChild(node);
  return node;
}

function finite(...values) {
  return values.every((v) => typeof v === 'number' && Number.isFinite(v));
}

function drawAirport(file) {
  if (!finite(file.latitude, file.longitude)) return;
  airport = { lat: file.latitude, lon: file.longitude, icao: file.icaoId };
  const groups = ['map-taxi', 'map-runways', 'map-gates', 'map-labels'].map((id) => $(id));
  groups.forEach((g) => g.replaceChildren());
  const [taxi, runways, gates, labels] = groups;
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  const grow = (x, y) => {
    box.minX = Math.min(box.minX, x); box.maxX = Math.max(box.maxX, x);
    box.minY = Math.min(box.minY, y); box.maxY = Math.max(box.maxY, y);
  };

  const ends = [];
  // Two ends per runway, primary first: the strip once, each end's name at its threshold.
  (file.runways || []).forEach((end, i) => {
    if (!finite(end.latitudeCenter, end.longitudeCenter, end.magneticBearingDegrees, end.lengthFeet)) return;
    const [cx, cy] = local(end.latitudeCenter, end.longitudeCenter);
    const b = end.magneticBearingDegrees * Math.PI / 180;
    const half = end.lengthFeet / 3.28084 / 2;
    const w = Math.max(end.widthFeet / 3.28084, 10) / 2;
    const dx = Math.sin(b), dy = -Math.cos(b);
    if (i % 2 === 0) {
      const corners = [[1, 1], [1, -1], [-1, -1], [-1, 1]].map(([s, t]) =>
        [cx + s * dx * half + t * -dy * w, cy + s * dy * half + t * dx * w]);
      corners.forEach(([x, y]) => grow(x, y));
      el('polygon', { class: end.isPaved ? 'runway' : 'runway unpaved', points: corners.map((c) => c.join(',')).join(' '),
        'data-runway': end.runwayIdentifier + '/' + end.reverseRunwayIdentifier }, runways);
    }
    ends.push({ x: cx - dx * half, y: cy - dy * half, dx, dy, name: end.runwayIdentifier });
  });

  // The taxi network: each link once, each taxiway's name on its longest link.
  const nodes = new Map();
  for (const p of file.rawTaxiPoints || []) {
    if (finite(p.biasX, p.biasZ)) nodes.set(p.guid, [p.biasX, -p.biasZ]);
  }
  const seen = new Set();
  const longest = new Map();
  for (const p of file.rawTaxiPoints || []) {
    const from = nodes.get(p.guid);
    if (!from) continue;
    for (const c of p.connections || []) {
      const to = nodes.get(c.taxiPointGuid);
      const key = [p.guid, c.taxiPointGuid].sort().join(' ');
      if (!to || c.taxiPointGuid === p.guid || seen.has(key)) continue;
      seen.add(key);
      grow(...from); grow(...to);
      el('line', { class: c.isGate ? 'taxi gate' : 'taxi', x1: from[0], y1: from[1], x2: to[0], y2: to[1] }, taxi);
      const length = Math.hypot(to[0] - from[0], to[1] - from[1]);
      if (c.icao && !c.isGate && (!longest.has(c.icao) || longest.get(c.icao).length < length)) {
        longest.set(c.icao, { length, x: (from[0] + to[0]) / 2, y: (from[1] + to[1]) / 2 });
      }
    }
  }

  const gateNames = [];
  for (const g of file.gates || []) {
    if (!finite(g.biasX, g.biasZ)) continue;
    const x = g.biasX, y = -g.biasZ, r = finite(g.radius) && g.radius > 0 ? g.radius : 10;
    grow(x - r, y - r); grow(x + r, y + r);
    const name = (g.gateName === 'NONE' ? '' : g.gateName + ' ') + g.gateNumber + (g.gateSuffix === 'NONE' ? '' : g.gateSuffix);
    el('circle', { class: 'gate', cx: x, cy: y, r, 'data-gate': name }, gates);
    gateNames.push({ x, y, name });
  }

  if (!Number.isFinite(box.minX)) { box.minX = box.minY = -1000; box.maxX = box.maxY = 1000; }
  const margin = Math.max(box.maxX - box.minX, box.maxY - box.minY) * 0.06 + 50;
  airport.size = Math.max(box.maxX - box.minX, box.maxY - box.minY) + 2 * margin;
  $('map').setAttribute('viewBox', [box.minX - margin, box.minY - margin, box.maxX - box.minX + 2 * margin,
    box.maxY - box.minY + 2 * margin].join(' '));
  airport.box = { minX: box.minX - margin, minY: box.minY - margin, maxX: box.maxX + margin, maxY: box.maxY + margin };
  // Labels once the scale is known: runway ends just beyond their thresholds.
  for (const e of ends) {
    const away = airport.size / 40;
    el('text', { class: 'runway-name', x: e.x - e.dx * away, y: e.y - e.dy * away, 'text-anchor': 'middle',
      'dominant-baseline': 'middle', ...label(1 / 45) }, labels, e.name);
  }
  for (const [name, at] of longest) {
    el('text', { class: 'taxi-name', x: at.x, y: at.y, 'text-anchor': 'middle', 'dominant-baseline': 'middle',
      'data-taxiway': name, ...label(1 / 60) }, labels, name);
  }
  for (const g of gateNames) {
    el('text', { class: 'gate-name', x: g.x, y: g.y, 'text-anchor': 'middle', 'dominant-baseline': 'middle',
      ...label(1 / 110) }, labels, g.name);
  }
  setState($('airport-state'), 'drawn', file.icaoId + ' ' + (file.name || '') + ': ' + (file.runways || []).length / 2 +
    ' runways, ' + longest.size + ' taxiways, ' + (file.gates || []).length + ' gates');
  $('airport-icao').value = file.icaoId;
  drawTraffic();
}

// The user's aircraft and the followed AI aircraft over the drawing, pointing where they head.
function drawTraffic() {
  const layer = $('map-traffic');
  layer.replaceChildren();
  if (!airport) return;
  const size = airport.size / 45;
  const shape = [[0, -1], [0.7, 0.8], [0, 0.4], [-0.7, 0.8]].map(([x, y]) => x * size + ',' + y * size).join(' ');
  let outside = 0;
  const mark = (cls, lat, lon, heading, name) => {
    if (!finite(lat, lon)) return;
    const [x, y] = local(lat, lon);
    const b = airport.box;
    if (x < b.minX || x > b.maxX || y < b.minY || y > b.maxY) { outside += 1; return; }
    const g = el('g', { class: cls, transform: 'translate(' + x + ',' + y + ') rotate(' + (finite(heading) ? heading : 0) + ')' }, layer);
    el('polygon', { points: shape }, g);
    el('text', { x: size, y: 0, transform: 'rotate(' + -(finite(heading) ? heading : 0) + ')', ...label(1 / 70) }, g, name);
  };
  if (lastSample) {
    const p = JSON.parse(lastSample).payload;
    mark('own', p.latitude, p.longitude, p.heading_true, 'you');
  }
  for (const [id, entry] of aircraft) {
    if (entry.payload && !entry.removedAt) {
      mark('ai', entry.payload.latitude, entry.payload.longitude, entry.payload.heading, '#' + id);
    }
  }
  $('map-note').textContent = outside ? outside + ' aircraft outside the drawing' : '';
}

// --- relayed commands -----------------------------------------------------------------------------

function fallsToRelay(text) {
  return text.includes('command') && !WORDS.includes(text) && !text.includes('SetFrequency:') &&
    !PREFIXES.some((p) => text.startsWith(p));
}

function relay(text) {
  const entry = { text, sent: new Date(), answer: null };
  if (!send(text, { relay: entry })) return;
  relays.unshift(entry);
  relays.length = Math.min(relays.length, 8);
  listRelays();
}

function answered(entry, text) {
  entry.answer = text;
  listRelays();
}

function listRelays() {
  $('relay-log').replaceChildren(...relays.map((r) => {
    const item = document.createElement('li');
    const answer = document.createElement('code');
    answer.textContent = r.answer === null ? 'waiting…' : r.answer;
    item.append(r.sent.toLocaleTimeString() + ' ' + r.text + ' → ', answer);
    return item;
  }));
}

// --- wiring ---------------------------------------------------------------------------------------

$('airport-form').addEventListener('submit', (event) => {
  event.preventDefault();
  startHarvest($('airport-icao').value.trim().toUpperCase());
});
$('ai-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const id = Number($('ai-id').value);
  if (Number.isInteger(id) && id >= 0 && id <= 4294967295) {
    aiEntry(id);
    followAircraft();
  }
});
$('relay-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const text = $('relay-text').value;
  if (!fallsToRelay(text)) {
    $('relay-text').setCustomValidity('only a text the bridge relays: it contains "command" and no other request');
    $('relay-text').reportValidity();
    return;
  }
  $('relay-text').setCustomValidity('');
  relay(text);
});
$('relay-text').addEventListener('input', () => $('relay-text').setCustomValidity(''));

setInterval(() => {
  if (!replies.includes('GetData')) send('GetData', 'GetData');
  pollHarvest();
  followAircraft();
}, 1000);
connect();
