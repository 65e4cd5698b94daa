// The HTML report as a reader's browser shows it: each case analyses one
// document with the quarvel binary, opens its report in headless Chromium and
// checks the page's scripts: help blocks that open and close, the shared
// sample of the help texts, the two bar charts, the page title and the
// contrast of every text. A directory run's index page is checked too: its
// rows, its links and its sorting.
//
// Environment (set by run-browser-tests.sh): QUARVEL_BINARY, QUARVEL_CHROMIUM,
// QUARVEL_BROWSER_WORK (scratch and screenshot directory), QUARVEL_SOURCE_DIR,
// QUARVEL_NODE_MODULES (where playwright-core is installed).

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the test through run-browser-tests.sh`);
  return value;
};
const quarvel = env('QUARVEL_BINARY');
const executablePath = env('QUARVEL_CHROMIUM');
const work = env('QUARVEL_BROWSER_WORK');
const sourceDir = env('QUARVEL_SOURCE_DIR');
const { chromium } = createRequire(path.join(env('QUARVEL_NODE_MODULES'), 'noop.js'))('playwright-core');

const runDir = path.join(work, 'run');
const shotDir = path.join(work, 'screenshots');

const CHART_HEIGHT = 120;
const CHART_COLOUR = 'rgb(68, 136, 221)'; // #4488DD
const CHART_BLOCKS = ['_DepthChart', '_NamingChart'];

// The help blocks whose text shows the shared bookshop sample.
const SAMPLE_BLOCKS = [
  '_NbTotalLines', '_NbTotalElements', '_NbTotalAttributes', '_NbTotalComments',
  '_NbTotalPInstructions', '_DepthGeneral', '_NamingGeneral', '_ContentSpacingIndentation',
];

// A chain twelve levels deep beside three records: two-digit labels on both
// charts, bars of fractional height, and name lengths without any name (bars
// of height 0).
const DEEP = '<top><item><v/></item><item><v/></item><item/>' +
  '<n1><n2><n3><n4><n5><n6><n7><n8><n9><n10><n11 deepest_attr="1"/></n10></n9></n8></n7>' +
  '</n6></n5></n4></n3></n2></n1></top>\n';

// Series: the values the charts must draw, one per position from 1.
// 'document' derives them from the input itself (start tags per level; start
// tags and attributes per name length, at least up to 8, the length of the
// structure root's own name).
const CASES = [
  { name: 'catalogue', source: path.join(sourceDir, 'examples', 'catalogue.xml'),
    depth: 'document', naming: 'document' },
  { name: 'root-alone', xml: '<r/>', depth: [1], naming: [1, 0, 0, 0, 0, 0, 0, 0] },
  { name: 'deep', xml: DEEP,
    depth: [1, 4, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1],
    naming: [2, 9, 3, 3, 0, 0, 0, 0, 0, 0, 0, 1] },
  // A prolog alone parses as no element at all: no level, and the naming
  // lengths up to the structure root's name, none of them used (bars of
  // height 0).
  { name: 'prolog-only', xml: '<?xml version="1.0"?>\n', depth: [], naming: [0, 0, 0, 0, 0, 0, 0, 0] },
  // Names and texts in Japanese: the page shows them as written.
  { name: 'japanese', xml: '<目録 種類="本"><題名>猫</題名><題名>猫</題名>' +
      '<題名>猫</題名></目録>\n',
    depth: 'document', naming: 'document',
    shows: ['<目録>', '(目録, 種類, 題名)', '"猫"'] },
  // A parse error keeps the depth counted so far; the naming pass never runs.
  { name: 'mismatched-tag', xml: '<a><b></a>', depth: [1, 1], naming: [] },
];

// The report of root-alone with its two chart calls replaced by known data,
// written the way the report writes them: the page's own functions draw a
// series with zeros and fractional heights, and refuse values and labels of
// different lengths.
const KNOWN_DATA = {
  name: 'known-data', from: 'root-alone',
  calls: [
    { values: [3, 0, 7, 2, 9], labels: ['01', '02', '03', '04', '05'] },
    { values: [4, 5], labels: ['01'] },
  ],
  depth: [3, 0, 7, 2, 9], naming: [],
  depthLabels: ['01', '02', '03', '04', '05'],
};

const reportOf = (name) => path.join(runDir, `${name}.stats.html`);
const label = (position) => String(position).padStart(2, '0');

function analyse(c) {
  const input = path.join(runDir, `${c.name}.xml`);
  if (c.source) fs.copyFileSync(c.source, input);
  else fs.writeFileSync(input, c.xml);
  const run = spawnSync(quarvel, [path.basename(input)], { cwd: runDir, encoding: 'utf8' });
  assert.ok(run.status === 0 || run.status === 1,
    `quarvel ${c.name}.xml exited with ${run.status} (${run.signal ?? 'no signal'}): ${run.stderr}`);
  assert.ok(fs.existsSync(reportOf(c.name)), `no report for ${c.name}.xml: ${run.stderr}`);
  return fs.readFileSync(input, 'utf8');
}

function chartCall({ values, labels }) {
  const data = values.length === 1 ? `new Array(1);tabdata[0]=${values[0]};`
    : `new Array(${values.join(',')});`;
  return '<script language="javascript">var tabheight=120;var tabdata=' + data +
    `var tabtips=new Array(${labels.map((l) => `"${l}"`).join(',')});` +
    'showChart_Max("<p class=\'m1\'>known data</p>",tabheight,"#4488DD",tabdata,tabtips);</script>';
}

function writeKnownDataPage() {
  const page = fs.readFileSync(reportOf(KNOWN_DATA.from), 'utf8');
  const calls = [...KNOWN_DATA.calls];
  const replaced = page.replace(/<script language="javascript">var tabheight=[\s\S]*?<\/script>/g,
    () => chartCall(calls.shift()));
  assert.equal(calls.length, 0, 'the report should hold two chart calls');
  fs.writeFileSync(reportOf(KNOWN_DATA.name), replaced, 'utf8');
}

// Start tags per level and names per length, read from the input in the page.
function seriesOfDocument(page, text) {
  return page.evaluate((xml) => {
    const doc = new DOMParser().parseFromString(xml, 'application/xml');
    if (doc.querySelector('parsererror')) throw new Error('the input does not parse');
    const depth = [];
    const naming = new Array(8).fill(0);
    const bump = (series, position) => {
      while (series.length < position) series.push(0);
      series[position - 1] += 1;
    };
    const bytes = (name) => new TextEncoder().encode(name).length;
    const walk = (element, level) => {
      bump(depth, level);
      bump(naming, bytes(element.nodeName));
      for (const attribute of element.attributes) bump(naming, bytes(attribute.name));
      for (const child of element.children) walk(child, level + 1);
    };
    walk(doc.documentElement, 1);
    return { depth, naming };
  }, text);
}

let browser;

const inputs = new Map();

before(async () => {
  fs.rmSync(runDir, { recursive: true, force: true });
  fs.rmSync(shotDir, { recursive: true, force: true });
  fs.mkdirSync(runDir, { recursive: true });
  fs.mkdirSync(shotDir, { recursive: true });
  for (const c of CASES) inputs.set(c.name, analyse(c));
  writeKnownDataPage();
  browser = await chromium.launch({
    executablePath,
    headless: true,
    // The sandbox cannot run as root; Playwright then adds --no-sandbox.
    chromiumSandbox: process.getuid?.() !== 0,
    // Playwright gives each launch a fresh temporary profile.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-gpu', '--disable-quic'],
  });
});

after(async () => { await browser?.close(); });

// Opens a report and records everything that went wrong while it ran.
const openReport = (name) => openPage(reportOf(name));

// A screenshot of the page as the tests left it, for a person to look at.
async function closePage(page, shot) {
  if (!page) return;
  await page.screenshot({ path: path.join(shotDir, shot), fullPage: true });
  await page.close();
}

async function openPage(file) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  const url = pathToFileURL(file).href;
  page.on('request', (request) => {
    if (request.url() !== url) problems.push(`request to ${request.url()}`);
  });
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems };
}

const displayOf = (page, id) =>
  page.evaluate((blockId) => getComputedStyle(document.getElementById(blockId)).display, id);

async function waitForDisplay(page, id, display) {
  await page.waitForFunction(([blockId, wanted]) =>
    getComputedStyle(document.getElementById(blockId)).display === wanted, [id, display],
  { timeout: 10000 }).catch(async () => {
    assert.fail(`block ${id}: display is ${await displayOf(page, id)}, expected ${display}`);
  });
}

async function checkHelpBlocks(page) {
  const blocks = await page.$$eval('div.helper', (divs) => divs.map((div) => ({
    id: div.id,
    display: getComputedStyle(div).display,
    closers: [...div.querySelectorAll('a')]
      .filter((a) => /^javascript:showhelper\(.*,\s*0\)$/.test(a.getAttribute('href')))
      .map((a) => ({ href: a.getAttribute('href'), text: a.textContent })),
  })));
  assert.ok(blocks.length > 0, 'the page has no help block');
  const ids = new Set(blocks.map((b) => b.id));
  assert.equal(ids.size, blocks.length, 'two help blocks share an id');
  for (const id of [...SAMPLE_BLOCKS, ...CHART_BLOCKS]) assert.ok(ids.has(id), `no help block ${id}`);
  for (const block of blocks) {
    assert.equal(block.display, 'none', `help block ${block.id} is shown before any click`);
    assert.deepEqual(block.closers, [{ href: `javascript:showhelper('${block.id}',0)`, text: 'Close this one' }],
      `close link of help block ${block.id}`);
  }

  // Every toggling link: "?" of rows and subsection headers, and the links
  // that open the charts.
  const links = page.locator('a[href^="javascript:showhelper("]:not([href$=",0)"])');
  const count = await links.count();
  assert.ok(count > 0, 'the page has no help link');
  for (let i = 0; i < count; i++) {
    const link = links.nth(i);
    const href = await link.getAttribute('href');
    const id = /^javascript:showhelper\('([^']+)'\)$/.exec(href)?.[1];
    assert.ok(id, `help link ${href} does not name a block`);
    assert.ok(ids.has(id), `help link ${href} names no help block`);
    await link.click();
    await waitForDisplay(page, id, 'block');
    await link.click();
    await waitForDisplay(page, id, 'none');
  }

  for (const { id } of blocks) {
    await page.evaluate((blockId) => showhelper(blockId, 1), id);
    await waitForDisplay(page, id, 'block');
    await page.locator(`[id="${id}"] a[href="javascript:showhelper('${id}',0)"]`).click();
    await waitForDisplay(page, id, 'none');
  }
}

async function checkSample(page) {
  const samples = await page.$$eval('script', (scripts) => scripts
    .filter((s) => /writebookshop\(\)/.test(s.textContent) && !/function\s+writebookshop/.test(s.textContent))
    .map((s) => {
      const shown = s.nextElementSibling;
      const text = shown?.tagName === 'PRE' ? shown.textContent : null;
      let parsed = null;
      if (text !== null) {
        const doc = new DOMParser().parseFromString(text, 'application/xml');
        const root = doc.documentElement;
        const book = root.querySelector('Book');
        parsed = {
          error: doc.querySelector('parsererror')?.textContent ?? null,
          systemId: doc.doctype?.systemId ?? null,
          root: root.nodeName,
          comments: [...root.childNodes].filter((n) => n.nodeType === Node.COMMENT_NODE).length,
          books: root.querySelectorAll(':scope > Book').length,
          attributes: book ? book.getAttributeNames() : [],
          titles: book ? book.querySelectorAll(':scope > Title').length : 0,
        };
      }
      return { block: s.closest('div.helper')?.id ?? null, text, parsed };
    }));
  assert.deepEqual(samples.map((s) => s.block).sort(), [...SAMPLE_BLOCKS].sort(),
    'help blocks that call writebookshop()');
  for (const sample of samples) {
    assert.notEqual(sample.text, null, `${sample.block}: no <pre> sample right after writebookshop()`);
    const lines = sample.text.split('\n');
    assert.match(lines[0], /^<\?xml version="1\.0" encoding="ISO-8859-1"\?>$/, `${sample.block}: first line`);
    assert.deepEqual(lines.slice(8), ['', ''], `${sample.block}: eight lines, then an empty line`);
    assert.deepEqual(sample.parsed, {
      error: null, systemId: 'bookshop.dtd', root: 'Bookstore', comments: 1, books: 1,
      attributes: ['Genre', 'In_Stock'], titles: 1,
    }, `${sample.block}: the sample document`);
  }
}

// What a chart block shows: its tables, and for the chart the bars, the
// labels under them and the max/avg/min labels.
function readChart(page, id) {
  return page.evaluate((blockId) => {
    const block = document.getElementById(blockId);
    const chart = block.querySelector('table');
    const scripts = [...block.querySelectorAll('script')].filter((s) => /showChart_Max\(/.test(s.textContent));
    const summary = { tables: block.querySelectorAll('table').length, scripts: scripts.length,
      legend: /Legend/.test(block.textContent), text: block.textContent };
    if (!chart) return summary;
    const rows = [...chart.rows];
    const firstRow = [...rows[0].cells];
    const bars = firstRow.filter((cell) => cell.querySelector('table')).map((cell) => {
      const inner = cell.querySelector('table');
      const [gap, bar] = [inner.rows[0].cells[0], inner.rows[1].cells[0]];
      return {
        x: cell.getBoundingClientRect().left,
        gap: gap.getBoundingClientRect().height,
        height: bar.getBoundingClientRect().height,
        colour: getComputedStyle(bar).backgroundColor,
      };
    });
    const marks = {};
    for (const cell of chart.querySelectorAll('td')) {
      const m = /^(max|avg|min)=(.*)$/.exec(cell.textContent.trim());
      if (m) (marks[m[1]] ??= []).push(m[2]);
    }
    const labels = [...rows[rows.length - 1].cells].slice(1)
      .filter((cell, i) => i % 2 === 1).map((cell) => cell.textContent.trim());
    return { ...summary, bars, labels, marks, caption: chart.caption?.textContent.trim() ?? null };
  }, id);
}

async function checkChart(page, id, values, labels) {
  await page.evaluate((blockId) => showhelper(blockId, 1), id);
  await waitForDisplay(page, id, 'block');
  const chart = await readChart(page, id);
  assert.equal(chart.scripts, 1, `${id}: one chart call inside the block`);
  assert.ok(chart.legend, `${id}: the legend is written`);
  if (values.length === 0) {
    assert.equal(chart.tables, 0, `${id}: an empty series draws nothing`);
    assert.doesNotMatch(chart.text, /max=|avg=|min=/, `${id}: an empty series draws nothing`);
    return;
  }
  assert.equal(chart.tables, 1 + values.length, `${id}: the chart table and one table per bar`);
  const max = Math.max(...values);
  const min = Math.min(...values);
  assert.deepEqual(chart.marks, {
    max: [String(max)], avg: [String(Math.floor(100 * (min + max) / 2) / 100)], min: [String(min)],
  }, `${id}: max, avg and min labels`);
  assert.deepEqual(chart.labels, labels, `${id}: labels under the bars`);
  assert.equal(chart.bars.length, values.length, `${id}: one bar per position`);
  chart.bars.forEach((bar, i) => {
    // An all-zero series draws bars of height 0.
    const want = max > 0 ? CHART_HEIGHT * values[i] / max : 0;
    // The page lays bars out in whole pixels at most.
    assert.ok(Math.abs(bar.height - want) <= 0.5 + 1 / 64,
      `${id}: bar ${labels[i]} (value ${values[i]}) is ${bar.height}px high, expected ${want}px`);
    assert.ok(Math.abs(bar.gap + bar.height - CHART_HEIGHT) <= 1 / 32,
      `${id}: bar ${labels[i]} with the space above it is ${bar.gap + bar.height}px, expected ${CHART_HEIGHT}px`);
    if (values[i] > 0) assert.equal(bar.colour, CHART_COLOUR, `${id}: colour of bar ${labels[i]}`);
    if (i > 0) assert.ok(bar.x > chart.bars[i - 1].x, `${id}: bar ${labels[i]} stands right of the one before`);
  });
  assert.ok(chart.caption, `${id}: the chart has its title`);
}

// Every visible element that holds text of its own, with its text colour,
// the colour behind it (the first ancestor's opaque background, else the
// canvas's white) and their contrast ratio as WCAG 2 computes it.
function textContrasts(page) {
  return page.evaluate(() => {
    const parse = (colour) => {
      const m = /rgba?\(([\d.]+), ([\d.]+), ([\d.]+)(?:, ([\d.]+))?\)/.exec(colour);
      return m ? { rgb: [+m[1], +m[2], +m[3]], alpha: m[4] === undefined ? 1 : +m[4] } : null;
    };
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const blend = (top, bottom) => top.rgb.map((v, i) => v * top.alpha + bottom[i] * (1 - top.alpha));
    const background = (element) => {
      const layers = [];
      for (let e = element; e; e = e.parentElement) {
        const colour = parse(getComputedStyle(e).backgroundColor);
        if (colour && colour.alpha > 0) {
          layers.push(colour);
          if (colour.alpha === 1) break;
        }
      }
      return layers.reduceRight((under, layer) => blend(layer, under), [255, 255, 255]);
    };
    const found = [];
    for (const element of document.body.querySelectorAll('*')) {
      const own = [...element.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
        .map((n) => n.textContent.replace(/\u00a0/g, ' ')).join('').trim();
      if (!own || ['SCRIPT', 'STYLE'].includes(element.tagName)) continue;
      const style = getComputedStyle(element);
      if (style.visibility !== 'visible' || element.getClientRects().length === 0) continue;
      const back = background(element);
      const fore = blend(parse(style.color), back);
      const [a, b] = [luminance(fore), luminance(back)].sort((x, y) => y - x);
      found.push({ text: own.slice(0, 40), tag: element.tagName, className: element.className,
        colour: style.color, background: `rgb(${back.map(Math.round).join(', ')})`,
        ratio: (a + 0.05) / (b + 0.05) });
    }
    return found;
  });
}

async function checkContrast(page, what) {
  const texts = await textContrasts(page);
  assert.ok(texts.length > 0, `${what}: no visible text`);
  const poor = texts.filter((t) => t.ratio < 4.5)
    .map((t) => `${t.tag}.${t.className} "${t.text}": ${t.colour} on ${t.background} is ${t.ratio.toFixed(2)}:1`);
  assert.deepEqual(poor, [], `${what}: texts below 4.5:1`);
}

// The reports are checked side by side, each in its own page.
describe('reports', { concurrency: true }, () => {
for (const c of [...CASES, KNOWN_DATA]) {
  describe(`report of ${c.name}`, { concurrency: 1 }, () => {
    let page;
    let problems;

    before(async () => {
      ({ page, problems } = await openReport(c.name));
    });
    after(async () => {
      // Charts open, for a person to look at.
      if (page)
        for (const id of CHART_BLOCKS) await page.evaluate((blockId) => showhelper(blockId, 1), id).catch(() => {});
      await closePage(page, `${c.name}.png`);
    });

    test('loads without script or console errors and fetches nothing', () => {
      assert.deepEqual(problems, []);
    });

    test('help links show and hide their blocks; close links hide them', async () => {
      await checkHelpBlocks(page);
      assert.deepEqual(problems, []);
    });

    test('help texts show the shared sample', async () => {
      await checkSample(page);
    });

    test('the page title names the input', async () => {
      assert.equal(await page.title(), `${c.from ?? c.name}.xml - XML statistics`);
    });

    if (c.shows) {
      test('names and values show as the document writes them', async () => {
        const text = await page.evaluate(() => document.body.innerText);
        for (const shown of c.shows) assert.ok(text.includes(shown), `the page does not show ${shown}`);
      });
    }

    test('every text, help blocks open, stands out from its background; rows still alternate', async () => {
      for (const id of await page.$$eval('div.helper', (divs) => divs.map((d) => d.id))) {
        await page.evaluate((blockId) => showhelper(blockId, 1), id);
      }
      await checkContrast(page, c.name);
      const shades = await page.$$eval('table.dump td.m1, table.dump td.m2', (cells) => {
        const look = (cell) => {
          const style = getComputedStyle(cell);
          let back = 'rgba(0, 0, 0, 0)';
          for (let e = cell; e && back === 'rgba(0, 0, 0, 0)'; e = e.parentElement) back = getComputedStyle(e).backgroundColor;
          return `${style.color} on ${back}`;
        };
        const first = cells.find((cell) => cell.className === 'm1');
        const second = cells.find((cell) => cell.className === 'm2');
        return [look(first), look(second)];
      });
      assert.notEqual(shades[0], shades[1], 'rows of class m1 and m2 look alike');
      for (const id of await page.$$eval('div.helper', (divs) => divs.map((d) => d.id))) {
        await page.evaluate((blockId) => showhelper(blockId, 0), id);
      }
    });

    test('depth and name size charts draw the series', async () => {
      const fromDocument = c.depth === 'document' ? await seriesOfDocument(page, inputs.get(c.name)) : null;
      const depth = fromDocument ? fromDocument.depth : c.depth;
      const naming = fromDocument ? fromDocument.naming : c.naming;
      await checkChart(page, '_DepthChart', depth, c.depthLabels ?? depth.map((_, i) => label(i + 1)));
      await checkChart(page, '_NamingChart', naming, naming.map((_, i) => label(i + 1)));
      assert.deepEqual(problems, []);
    });
  });
}
});

// A directory run with a failing input and names that need escaping: the
// index lists every input in batch order below the totals, links to the
// reports that exist, and sorts by any column.
describe('batch index', { concurrency: 1 }, () => {
  const batchDir = path.join(work, 'batch');
  const INPUTS = [
    ['a & b.xml', '<r><x>1</x><x>2</x></r>'],
    ['broken.xml', '<a><b></a>'],
    ['catalogue.xml', null],
    ['deep.xml', DEEP],
  ];
  let page;
  let problems;

  before(async () => {
    fs.rmSync(batchDir, { recursive: true, force: true });
    fs.mkdirSync(path.join(batchDir, 'in'), { recursive: true });
    for (const [name, xml] of INPUTS) {
      const target = path.join(batchDir, 'in', name);
      if (xml === null) fs.copyFileSync(path.join(sourceDir, 'examples', name), target);
      else fs.writeFileSync(target, xml);
    }
    const run = spawnSync(quarvel, ['-d', 'in'], { cwd: batchDir, encoding: 'utf8' });
    assert.equal(run.status, 1, `the broken input fails the run: ${run.stderr}`);
    ({ page, problems } = await openPage(path.join(batchDir, 'quarvel-index.html')));
  });
  after(async () => { await closePage(page, 'index.png'); });

  const rowsOf = () => page.$$eval('#index tbody tr', (rows) => rows.map((row) => ({
    cells: [...row.cells].map((cell) => cell.textContent),
    values: [...row.cells].map((cell) => cell.getAttribute('data-value')),
    href: row.querySelector('a')?.href ?? null,
  })));
  const column = (name) => page.$$eval('#index thead tr:first-child th',
    (headers, wanted) => headers.findIndex((h) => h.textContent.trim() === wanted), name);

  test('loads without script or console errors and fetches nothing', () => {
    assert.deepEqual(problems, []);
  });

  test('one row per input in batch order, the totals first, links to existing reports', async () => {
    const rows = await rowsOf();
    assert.deepEqual(rows.map((r) => r.cells[0]), INPUTS.map(([name]) => `in/${name}`));
    assert.match(rows[1].cells[2], /^failed: mismatched tag at line 1, column 8$/);
    for (const row of rows) {
      assert.ok(row.href, `${row.cells[0]}: no link`);
      const file = decodeURIComponent(new URL(row.href).pathname);
      assert.ok(fs.existsSync(file), `${row.cells[0]}: the link ${row.href} resolves to nothing`);
      assert.equal(path.basename(file), path.basename(row.cells[0]).replace(/\.xml$/, '.stats.html'));
    }
    const totals = await page.$$eval('#index tr.totals td', (cells) => cells.map((c) => c.textContent));
    assert.equal(totals[0], 'Total');
    assert.match(totals[2], /^4 inputs: 3 analysed, 0 portion only, 1 failed$/);
    const size = await column('Stream size (bytes)');
    const sum = rows.reduce((n, r) => n + Number(r.values[size]), 0);
    assert.equal(Number(totals[size]), sum);
  });

  test('a header click sorts ascending, a second one descending, numbers as numbers', async () => {
    for (const [name, numeric] of [['Stream size (bytes)', true], ['Max depth', true], ['Input', false],
      ['Naming gain', true]]) {
      const index = await column(name);
      assert.ok(index >= 0, `no column ${name}`);
      const header = page.locator('#index thead tr:first-child th').nth(index);
      for (const direction of ['ascending', 'descending']) {
        await header.click();
        assert.equal(await header.getAttribute('aria-sort'), direction, name);
        const rows = await rowsOf();
        const keys = rows.map((r) => (numeric ? (r.values[index] === '' ? -Infinity : Number(r.values[index]))
          : r.cells[index]));
        const sorted = [...keys].sort((x, y) => (numeric ? x - y : x.localeCompare(y)));
        if (direction === 'descending') sorted.reverse();
        assert.deepEqual(keys, sorted, `${name} ${direction}`);
        assert.equal(rows.length, INPUTS.length);
      }
    }
    // The totals stay where they are.
    assert.equal(await page.$eval('#index thead tr.totals td', (cell) => cell.textContent), 'Total');
  });

  test('every text stands out from its background; rows alternate', async () => {
    await checkContrast(page, 'index');
    const backs = await page.$$eval('#index tbody tr', (rows) => rows.map((row) => getComputedStyle(row.cells[0]).backgroundColor));
    assert.notEqual(backs[0], backs[1]);
    assert.equal(backs[0], backs[2]);
  });
});

// The corpus view of a directory run: the page opens without errors, its
// summary counts the inputs merged and those not, every link resolves (and
// the index links back to it), and its texts keep the contrast of the reports.
describe('corpus page', { concurrency: 1 }, () => {
  const corpusDir = path.join(work, 'corpus');
  let page;
  let problems;

  before(async () => {
    fs.rmSync(corpusDir, { recursive: true, force: true });
    fs.mkdirSync(path.join(corpusDir, 'in'), { recursive: true });
    for (const name of ['catalogue.xml', 'essay.xml', 'feed-namespaces.xml'])
      fs.copyFileSync(path.join(sourceDir, 'examples', name), path.join(corpusDir, 'in', name));
    fs.writeFileSync(path.join(corpusDir, 'in', 'broken.xml'), '<a><b></a>');
    const run = spawnSync(quarvel, ['--json', '-d', 'in'], { cwd: corpusDir, encoding: 'utf8' });
    assert.equal(run.status, 1, `the broken input fails the run: ${run.stderr}`);
    ({ page, problems } = await openPage(path.join(corpusDir, 'quarvel-corpus.html')));
  });
  after(async () => { await closePage(page, 'corpus.png'); });

  test('loads without script or console errors and fetches nothing', () => {
    assert.deepEqual(problems, []);
  });

  test('the summary and the tree', async () => {
    const summary = Object.fromEntries(await page.$$eval('#summary tr',
      (rows) => rows.map((row) => [row.cells[0].textContent, row.cells[1].textContent])));
    assert.equal(summary['Documents merged'], '3');
    assert.equal(summary['Documents not merged'], '1');
    const unmerged = await page.$$eval('#unmerged tbody tr', (rows) => rows.map((row) => row.cells[0].textContent));
    assert.deepEqual(unmerged, ['in/broken.xml']);
    const paths = await page.$$eval('#tree tbody tr', (rows) => rows.map((row) => row.cells[0].textContent));
    assert.equal(paths.length, Number(summary['Distinct paths (elements and attributes)']));
    for (const top of ['<catalogue>', '<essay>', '<{http://www.w3.org/2005/Atom}feed>']) assert.ok(paths.includes(top), `no row ${top}`);
  });

  test('every link resolves, and the index links to the page', async () => {
    const links = await page.$$eval('a', (anchors) => anchors.map((a) => a.href));
    assert.equal(links.length, 3);
    for (const link of links) {
      const file = decodeURIComponent(new URL(link).pathname);
      assert.ok(fs.existsSync(file), `the link ${link} resolves to nothing`);
    }
    const index = fs.readFileSync(path.join(corpusDir, 'quarvel-index.html'), 'utf8');
    assert.match(index, /<a href="quarvel-corpus.html">/);
  });

  test('the bytes bar: its parts as wide as their shares beside it, each 3:1 against the page', async () => {
    const split = await page.evaluate(() => {
      const rgb = (colour) => /rgb\((\d+), (\d+), (\d+)\)/.exec(colour).slice(1).map(Number);
      const luminance = (c) => {
        const [r, g, b] = c.map((v) => {
          const x = v / 255;
          return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const stack = document.querySelector('div.stack');
      const first = document.body.querySelector('h2');
      return {
        opensThePage: first.textContent === 'Where the bytes go' && first.nextElementSibling.contains(stack),
        width: stack.clientWidth,
        parts: [...stack.children].map((part) => ({ width: part.getBoundingClientRect().width,
          ratio: 1.05 / (luminance(rgb(getComputedStyle(part).backgroundColor)) + 0.05) })),
        rows: [...document.querySelectorAll('#split tr')].map((row) =>
          [row.cells[0].textContent.trim(), Number(row.cells[1].textContent), parseFloat(row.cells[2].textContent)]),
        total: Number([...document.querySelectorAll('#summary tr')]
          .find((row) => row.cells[0].textContent.startsWith('Total bytes')).cells[1].textContent),
      };
    });
    assert.ok(split.opensThePage, 'the bar opens the page');
    assert.deepEqual(split.rows.map((row) => row[0]),
      ['Element names', 'Attribute names', 'Indentation', 'Content values', 'Comments', 'Other markup']);
    assert.equal(split.rows.reduce((sum, row) => sum + row[1], 0), split.total, 'the parts add up to the total');
    split.rows.forEach(([label, bytes, share], i) => {
      assert.ok(Math.abs(share - (bytes * 100) / split.total) <= 0.005 + 1e-9, `${label}: ${share}% of ${bytes}`);
      if (bytes > 0) assert.ok(split.parts[i].ratio >= 3, `${label}: ${split.parts[i].ratio.toFixed(2)}:1`);
      // A part's border (the white line that parts it from the one before) may widen it by a pixel.
      assert.ok(Math.abs(split.parts[i].width - (share / 100) * split.width) <= 1.5,
        `${label}: ${split.parts[i].width}px for ${share}% of ${split.width}px`);
    });
  });

  test('the names table: most bytes first, each row a bar of its share; a header click sorts', async () => {
    const rows = () => page.$$eval('#names tbody tr', (trs) => trs.map((tr) => ({
      name: tr.cells[0].textContent, bytes: Number(tr.cells[3].textContent),
      share: parseFloat(tr.cells[4].textContent),
      bar: tr.cells[5].querySelector('span.bar span').getBoundingClientRect().width,
      track: tr.cells[5].querySelector('span.bar').clientWidth })));
    const shown = await rows();
    assert.ok(shown.length > 0);
    for (let i = 1; i < shown.length; i++) assert.ok(shown[i - 1].bytes >= shown[i].bytes, `row ${i} in order`);
    for (const row of shown)
      assert.ok(Math.abs(row.bar - (row.share / 100) * row.track) <= 0.5, `${row.name}: bar ${row.bar}px for ${row.share}%`);
    await page.click('#names thead th:nth-child(4) button');
    const ascending = await rows();
    for (let i = 1; i < ascending.length; i++) assert.ok(ascending[i - 1].bytes <= ascending[i].bytes, `row ${i} ascending`);
  });

  test('every text stands out from its background; rows alternate', async () => {
    await checkContrast(page, 'corpus');
    const backs = await page.$$eval('#tree tbody tr', (rows) => rows.map((row) => getComputedStyle(row.cells[1]).backgroundColor));
    assert.notEqual(backs[0], backs[1]);
  });
});

// At 1280 x 800 the index and the corpus page fit the window: no horizontal
// scroll bar (headers and long names wrap), and every figure stays on one
// line. For the examples, and for a batch of CLDR locale files named by their
// long absolute paths (Debian's unicode-cldr-core).
describe('pages at 1280 x 800', { concurrency: 1 }, () => {
  const CLDR = '/usr/share/unicode/cldr/common/main';
  const widthDir = path.join(work, 'width');
  const batches = {
    examples: () => ['-d', path.join(sourceDir, 'examples')],
    cldr: () => {
      assert.ok(fs.existsSync(CLDR), `${CLDR} not found: scripts/install-deps installs it (Debian package unicode-cldr-core)`);
      const names = fs.readdirSync(CLDR).filter((n) => n.endsWith('.xml')).sort();
      // Every twentieth file: some forty locales, short names and long ones.
      return names.filter((_, i) => i % 20 === 0).map((n) => path.join(CLDR, n));
    },
  };

  async function measure(file, shot) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    try {
      await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
      const sizes = await page.evaluate(() => ({
        scroll: document.documentElement.scrollWidth,
        client: document.documentElement.clientWidth,
      }));
      // A figure on more than one line has more than one line box.
      const wrapped = await page.$$eval('td.number', (cells) => cells.filter((cell) => {
        const range = document.createRange();
        range.selectNodeContents(cell);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1;
      }).map((cell) => cell.textContent));
      return { ...sizes, wrapped };
    } finally {
      await page.screenshot({ path: path.join(shotDir, shot), fullPage: false });
      await page.close();
    }
  }

  for (const [name, argumentsOf] of Object.entries(batches)) {
    test(`${name}: the index and the corpus page have no horizontal scroll bar`, async () => {
      const out = path.join(widthDir, name);
      fs.rmSync(out, { recursive: true, force: true });
      fs.mkdirSync(out, { recursive: true });
      const run = spawnSync(quarvel, ['-o', out, ...argumentsOf()], { encoding: 'utf8' });
      assert.equal(run.status, 0, run.stderr);
      for (const page of ['quarvel-index.html', 'quarvel-corpus.html']) {
        const { scroll, client, wrapped } = await measure(path.join(out, page), `width-${name}-${page}.png`);
        assert.ok(scroll <= client, `${name} ${page}: ${scroll} px wide in a window of ${client} px`);
        assert.deepEqual(wrapped, [], `${name} ${page}: figures on more than one line`);
      }
    });
  }
});

// The diff of two runs over CLDR locale files (every twentieth file, the
// even ones against the odd ones, so that paths and inputs come and go):
// no script error, every link resolves, the lists sort, the toggle shows
// the unchanged paths, the contrast rule, and no horizontal scroll bar at
// 1280 x 800.
describe('diff page', { concurrency: 1 }, () => {
  const CLDR = '/usr/share/unicode/cldr/common/main';
  const diffDir = path.join(work, 'diff');
  let page;
  let problems;

  before(async () => {
    assert.ok(fs.existsSync(CLDR), `${CLDR} not found: scripts/install-deps installs it (Debian package unicode-cldr-core)`);
    fs.rmSync(diffDir, { recursive: true, force: true });
    const names = fs.readdirSync(CLDR).filter((n) => n.endsWith('.xml')).sort().filter((_, i) => i % 20 === 0);
    for (const [run, parity] of [['old', 0], ['new', 1]]) {
      fs.mkdirSync(path.join(diffDir, run, 'in'), { recursive: true });
      for (const name of names.filter((_, i) => i % 2 === parity))
        fs.copyFileSync(path.join(CLDR, name), path.join(diffDir, run, 'in', name));
      const analysed = spawnSync(quarvel, ['--json', '-d', 'in'], { cwd: path.join(diffDir, run), encoding: 'utf8' });
      assert.equal(analysed.status, 0, analysed.stderr);
    }
    const diff = spawnSync(quarvel, ['--diff', 'old', 'new'], { cwd: diffDir, encoding: 'utf8' });
    assert.equal(diff.status, 1, diff.stderr);
    ({ page, problems } = await openPage(path.join(diffDir, 'quarvel-diff.html')));
  });
  after(async () => { await closePage(page, 'diff.png'); });

  test('loads without script or console errors and fetches nothing', () => {
    assert.deepEqual(problems, []);
  });

  test('every link resolves', async () => {
    const links = await page.$$eval('a', (anchors) => anchors.map((a) => a.href));
    for (const link of links) {
      const file = decodeURIComponent(new URL(link).pathname);
      assert.ok(fs.existsSync(file), `the link ${link} resolves to nothing`);
    }
  });

  test('the lists sort by a click, and the toggle shows the unchanged paths', async () => {
    const visible = () => page.$$eval('#paths tbody tr', (rows) => rows.filter((r) => r.offsetParent !== null).length);
    const shown = await visible();
    const all = await page.$$eval('#paths tbody tr', (rows) => rows.length);
    assert.ok(shown > 0 && shown < all, `${shown} of ${all} paths shown`);
    await page.check('#showUnchanged');
    assert.equal(await visible(), all);
    for (const table of ['paths', 'names', 'inputs']) {
      const headers = page.locator(`#${table} thead th`);
      const numeric = await page.$$eval(`#${table} thead th`, (cells) => cells.findIndex((c) => c.getAttribute('data-type') === 'number'));
      assert.ok(numeric >= 0, `${table}: no number column`);
      await headers.nth(numeric).click();
      await headers.nth(numeric).click();
      const keys = await page.$$eval(`#${table} tbody tr`, (rows, column) => rows.map((r) => {
        const value = r.cells[column].getAttribute('data-value');
        return value === '' ? -Infinity : Number(value);
      }), numeric);
      assert.deepEqual(keys, [...keys].sort((a, b) => b - a), `${table}: not in descending order`);
      assert.equal(await headers.nth(numeric).getAttribute('aria-sort'), 'descending');
    }
  });

  test('every text stands out from its background', async () => {
    await checkContrast(page, 'diff');
  });

  test('no horizontal scroll bar at 1280 x 800', async () => {
    const wide = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    try {
      await wide.goto(pathToFileURL(path.join(diffDir, 'quarvel-diff.html')).href, { waitUntil: 'load' });
      await wide.check('#showUnchanged');
      const { scroll, client } = await wide.evaluate(() => ({
        scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth }));
      assert.ok(scroll <= client, `${scroll} px wide in a window of ${client} px`);
    } finally {
      await wide.screenshot({ path: path.join(shotDir, 'width-diff.png'), fullPage: false });
      await wide.close();
    }
  });
});
