// What makes the benchmark pages as heavy as the real portal: a data table of
// a few thousand rows, charts drawn on canvas and a large script bundle that
// is parsed, compiled and run once. Deterministic, so every run does the same work.
(function () {
  'use strict';
  const ROWS = 3000;
  const STATUSES = ['pending', 'packed', 'shipped', 'delivered', 'returned', 'cancelled'];
  const CITIES = ['Dhaka', 'Chattogram', 'Khulna', 'Rajshahi', 'Sylhet', 'Barishal', 'Rangpur', 'Mymensingh'];

  let seed = document.body.dataset.seed ? Number(document.body.dataset.seed) : 1;
  function random() {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  }

  const rows = [];
  for (let i = 0; i < ROWS; i++) {
    rows.push({
      id: 100000 + i,
      customer: 'Customer ' + Math.floor(random() * 90000 + 10000),
      phone: '01' + Math.floor(random() * 900000000 + 100000000),
      city: CITIES[Math.floor(random() * CITIES.length)],
      status: STATUSES[Math.floor(random() * STATUSES.length)],
      items: 1 + Math.floor(random() * 9),
      amount: Math.round(random() * 500000) / 100,
      day: Math.floor(random() * 365)
    });
  }

  function buildTable() {
    const table = document.getElementById('orders');
    const head = table.createTHead().insertRow();
    ['Order', 'Customer', 'Phone', 'City', 'Status', 'Items', 'Amount', 'Day'].forEach(function (name) {
      const th = document.createElement('th');
      th.textContent = name;
      head.appendChild(th);
    });
    const body = table.createTBody();
    rows.forEach(function (row) {
      const tr = body.insertRow();
      tr.className = 'status-' + row.status;
      [row.id, row.customer, row.phone, row.city, row.status, row.items, row.amount.toFixed(2), row.day].forEach(function (value) {
        tr.insertCell().textContent = value;
      });
    });
  }

  function canvasFor(id) {
    const canvas = document.getElementById(id);
    const ctx = canvas.getContext('2d');
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.font = '11px sans-serif';
    return { canvas: canvas, ctx: ctx, w: canvas.width, h: canvas.height };
  }

  function lineChart(id, values, colour) {
    const c = canvasFor(id);
    const max = Math.max.apply(null, values) || 1;
    c.ctx.strokeStyle = '#cbd5e1';
    for (let g = 0; g <= 5; g++) {
      const y = c.h - 20 - g * (c.h - 30) / 5;
      c.ctx.beginPath(); c.ctx.moveTo(30, y); c.ctx.lineTo(c.w, y); c.ctx.stroke();
      c.ctx.fillText(Math.round(max * g / 5), 0, y);
    }
    c.ctx.strokeStyle = colour;
    c.ctx.lineWidth = 1.5;
    c.ctx.beginPath();
    values.forEach(function (v, i) {
      const x = 30 + i * (c.w - 30) / (values.length - 1);
      const y = c.h - 20 - v / max * (c.h - 30);
      if (i === 0) c.ctx.moveTo(x, y); else c.ctx.lineTo(x, y);
    });
    c.ctx.stroke();
  }

  function barChart(id, labels, values) {
    const c = canvasFor(id);
    const max = Math.max.apply(null, values) || 1;
    const width = c.w / values.length;
    values.forEach(function (v, i) {
      const height = v / max * (c.h - 30);
      c.ctx.fillStyle = 'hsl(' + (i * 47 % 360) + ', 60%, 55%)';
      c.ctx.fillRect(i * width + 4, c.h - 20 - height, width - 8, height);
      c.ctx.fillStyle = '#334155';
      c.ctx.fillText(labels[i], i * width + 4, c.h - 6);
    });
  }

  function donutChart(id, values) {
    const c = canvasFor(id);
    const total = values.reduce(function (a, b) { return a + b; }, 0) || 1;
    let angle = -Math.PI / 2;
    values.forEach(function (v, i) {
      const next = angle + v / total * Math.PI * 2;
      c.ctx.beginPath();
      c.ctx.moveTo(c.w / 2, c.h / 2);
      c.ctx.arc(c.w / 2, c.h / 2, Math.min(c.w, c.h) / 2 - 4, angle, next);
      c.ctx.fillStyle = 'hsl(' + (i * 61 % 360) + ', 65%, 50%)';
      c.ctx.fill();
      angle = next;
    });
    c.ctx.beginPath();
    c.ctx.arc(c.w / 2, c.h / 2, Math.min(c.w, c.h) / 4, 0, Math.PI * 2);
    c.ctx.fillStyle = '#ffffff';
    c.ctx.fill();
  }

  function drawCharts() {
    const daily = new Array(365).fill(0);
    const byCity = CITIES.map(function () { return 0; });
    const byStatus = STATUSES.map(function () { return 0; });
    rows.forEach(function (row) {
      daily[row.day] += row.amount;
      byCity[CITIES.indexOf(row.city)] += row.items;
      byStatus[STATUSES.indexOf(row.status)] += 1;
    });
    lineChart('revenue', daily, '#2563eb');
    const cumulative = [];
    daily.reduce(function (sum, v) { cumulative.push(sum + v); return sum + v; }, 0);
    lineChart('cumulative', cumulative, '#16a34a');
    barChart('cities', CITIES, byCity);
    donutChart('statuses', byStatus);
  }

  function runBundle() {
    const sample = rows.slice(0, 40);
    let checksum = 0;
    (window.benchModules || []).forEach(function (module) { checksum += module(sample, 'warm').total; });
    document.getElementById('checksum').textContent = String(checksum);
  }

  buildTable();
  drawCharts();
  runBundle();
})();
