// Loads nethist's pages in Chromium at a desktop's and a phone's size, with scrollbars as a desktop
// draws them, and checks them as laid out; runs axe-core's WCAG 2.1 A and AA rules (and its best
// practices) on each, and its check of contrast in the dark scheme. Called by
// page_layout_check.py:
//
//   node page_layout_check.mjs --chromium P --modules DIR --out DIR KIND=PAGE...
//
// KIND is "summary" or "health". Prints what it measured; exits 1 on the first page that fails,
// with every fault of that page, and writes a screenshot of each page at each size into OUT.
import { createRequire } from "node:module";
import path from "node:path";
import process from "node:process";
import { pathToFileURL } from "node:url";

const sizes = [
    { name: "desktop", width: 1280, height: 800 },
    { name: "phone", width: 390, height: 844 },
];

function parseArguments(argv) {
    const options = { pages: [] };
    for (let i = 0; i < argv.length; ++i) {
        if (argv[i].startsWith("--")) {
            options[argv[i].slice(2)] = argv[++i];
        } else {
            const [kind, file] = argv[i].split("=");
            options.pages.push({ kind, file: path.resolve(file) });
        }
    }
    return options;
}

// Runs in the page: every fault of its layout, and the figures measured.
function measure({ kind, phone }) {
    const faults = [];
    const figures = {};
    const root = document.documentElement;
    const shown = (element) => element.getClientRects().length > 0;
    const rect = (element) => element.getBoundingClientRect();
    if (root.scrollWidth > root.clientWidth) {
        faults.push(`the page scrolls sideways: ${root.scrollWidth} in ${root.clientWidth}`);
    }
    // Scrollbars as a desktop has them: the window's width less its scrollbar's.
    figures.scrollbar = window.innerWidth - root.clientWidth;

    // Every text of a chart inside its chart; no two level texts over each other.
    const svgs = [...document.querySelectorAll("section > svg")].filter(shown);
    let smallestChartText = Infinity;
    for (const svg of svgs) {
        const box = rect(svg);
        const level = [];
        for (const text of svg.querySelectorAll("text")) {
            const r = rect(text);
            const past = Math.max(box.left - r.left, r.right - box.right, box.top - r.top,
                                  r.bottom - box.bottom);
            if (past > 0.5) {
                faults.push(`"${text.textContent}" sticks out of its chart by ${past.toFixed(1)} px`);
            }
            const matrix = text.getScreenCTM();
            const scale = Math.hypot(matrix.a, matrix.b);
            smallestChartText = Math.min(smallestChartText,
                                         scale * parseFloat(getComputedStyle(text).fontSize));
            if (!text.hasAttribute("transform")) {
                level.push({ text: text.textContent, r });
            }
        }
        for (const rectangle of svg.querySelectorAll(":scope > rect")) {
            level.push({ text: "a swatch", r: rect(rectangle) });
        }
        for (let i = 0; i < level.length; ++i) {
            for (let j = i + 1; j < level.length; ++j) {
                const a = level[i].r;
                const b = level[j].r;
                if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
                    b.top < a.bottom - 0.5) {
                    faults.push(`"${level[i].text}" and "${level[j].text}" overlap`);
                }
            }
        }
    }
    // A bar cut at the top (the others) shows both its parts.
    figures.cut = 0;
    for (const bar of document.querySelectorAll("svg g.bar.cut")) {
        figures.cut += shown(bar) ? 1 : 0;
        const parts = [...bar.querySelectorAll("rect")].map((r) => parseFloat(r.getAttribute("height")));
        if (parts.length !== 2 || parts.some((height) => !(height > 0))) {
            faults.push(`a cut bar of parts ${parts.join(" and ")} high`);
        }
    }
    figures.charts = svgs.length;
    if (kind === "summary" && svgs.length !== 2) {
        faults.push(`${svgs.length} charts in view, not the page's two`);
    }
    figures.chartText = svgs.length ? +smallestChartText.toFixed(1) : null;

    // The smallest text of the page outside the charts.
    let smallestText = Infinity;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const parent = node.parentElement;
        if (!node.textContent.trim() || parent.closest("svg") || !shown(parent)) {
            continue;
        }
        smallestText = Math.min(smallestText, parseFloat(getComputedStyle(parent).fontSize));
    }
    figures.bodyText = smallestText;
    if (phone && svgs.length && smallestChartText < smallestText - 0.05) {
        faults.push(`the charts' text is ${smallestChartText.toFixed(1)} px, the page's ` +
                    `smallest ${smallestText} px`);
    }

    // Dates and times on one line each.
    const dates = /\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2})?)?/g;
    const walkDates = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walkDates.nextNode(); node; node = walkDates.nextNode()) {
        if (node.parentElement.closest("svg") || !shown(node.parentElement)) {
            continue;
        }
        for (const match of node.textContent.matchAll(dates)) {
            const range = document.createRange();
            range.setStart(node, match.index);
            range.setEnd(node, match.index + match[0].length);
            const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
            if (lines.size > 1) {
                faults.push(`"${match[0]}" breaks across ${lines.size} lines`);
            }
        }
    }

    // Every table within its box on a desktop; on a phone the first column stays in view as the
    // rest scrolls, and the health page's state, silence and bar are in view unscrolled.
    const boxes = [...document.querySelectorAll(".table-box")];
    figures.tables = [];
    for (const box of boxes) {
        const table = box.querySelector("table");
        figures.tables.push(`${Math.ceil(rect(table).width)} in ${box.clientWidth}`);
        if (!phone && box.scrollWidth > box.clientWidth) {
            faults.push(`a table ${box.scrollWidth} px wide in its box of ${box.clientWidth}`);
        }
        const view = rect(box);
        const rows = [...table.querySelectorAll("tbody tr")];
        const headings = [...table.querySelectorAll("thead tr:last-child th")]
            .map((th) => th.textContent);
        if (kind === "health" && phone) {
            const state = headings.indexOf("State");
            const silence = headings.indexOf("Silence");
            for (const row of rows.slice(0, 50)) {
                const cells = [...row.cells];
                const essential = [cells[state], cells[silence],
                                   cells[silence].querySelector("svg")];
                for (const cell of essential) {
                    const r = rect(cell);
                    if (r.right > view.left + box.clientWidth + 0.5 || r.left < view.left - 0.5) {
                        faults.push(`row "${row.cells[1].textContent}": a cell at ` +
                                    `${r.left.toFixed(0)} to ${r.right.toFixed(0)} is not in its ` +
                                    `box's view (${view.left.toFixed(0)} to ` +
                                    `${(view.left + box.clientWidth).toFixed(0)})`);
                        break;
                    }
                }
            }
        }
        if (box.scrollWidth > box.clientWidth) {
            box.scrollLeft = box.scrollWidth;
            const first = rows.length ? rows[0].cells[0] : null;
            if (first && rect(first).left < view.left - 0.5) {
                faults.push("the first column scrolls out of view with the rest");
            }
            box.scrollLeft = 0;
        }
    }
    return { faults, figures };
}

// axe-core's rules of WCAG 2.1 A and AA and its best practices, or only those of `rules`.
async function runAxe(page, axePath, rules) {
    await page.addScriptTag({ path: axePath });
    return page.evaluate(async (only) => {
        const result = await globalThis.axe.run(document, {
            runOnly: only ? { type: "rule", values: only }
                          : { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa",
                                                    "best-practice"] },
        });
        return result.violations.map((v) => `${v.id} (${v.impact}): ${v.help}: ` +
            v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join("; "));
    }, rules);
}

// The views of each page: laid out and checked at both sizes in the light scheme, and the
// contrast of the dark scheme, which is the one thing the scheme changes.
const views = [
    ...sizes.map((size) => ({ size, colorScheme: "light", measured: true })),
    { size: sizes[0], colorScheme: "dark", rules: ["color-contrast"] },
];

// The lines of one page's report; whether it failed.
async function checkPage(browser, axePath, out, { kind, file }) {
    const name = path.basename(file, ".html");
    const lines = [];
    let failed = false;
    for (const { size, colorScheme, measured, rules } of views) {
        const context = await browser.newContext({
            viewport: { width: size.width, height: size.height }, colorScheme,
        });
        const page = await context.newPage();
        await page.goto(pathToFileURL(file).href);
        let faults = [];
        let figures = {};
        if (measured) {
            ({ faults, figures } =
                await page.evaluate(measure, { kind, phone: size.name === "phone" }));
            await page.screenshot({ path: path.join(out, `${name}-${size.name}.png`) });
        }
        const violations = await runAxe(page, axePath, rules);
        faults.push(...violations.map((v) => "axe: " + v));
        lines.push(`${name} at ${size.width}x${size.height}, ${colorScheme}` +
                   (measured ? `: ${JSON.stringify(figures)}` : ", contrast"));
        lines.push(...faults.map((fault) => `  FAULT: ${fault}`));
        failed ||= faults.length > 0;
        await context.close();
    }
    return { lines, failed };
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    const require = createRequire(path.join(path.resolve(options.modules), "noop.js"));
    const { chromium } = require("playwright-core");
    const axePath = require.resolve("axe-core/axe.min.js");
    const browser = await chromium.launch({
        executablePath: options.chromium,
        ignoreDefaultArgs: ["--hide-scrollbars"],
        args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
    });
    let failed = false;
    try {
        // The pages side by side, each in contexts of its own.
        const reports = await Promise.all(
            options.pages.map((page) => checkPage(browser, axePath, options.out, page)));
        for (const report of reports) {
            console.log(report.lines.join("\n"));
            failed ||= report.failed;
        }
    } finally {
        await browser.close();
    }
    process.exit(failed ? 1 : 0);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
