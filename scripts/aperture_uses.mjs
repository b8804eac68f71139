// Test helper: reads Gerber and NC drill files with the @tracespace/parser package (a reader
// apart from the program's) and prints one line per flash ("P"), per drawn straight segment ("T")
// and per drawn arc ("A") outside regions, each with the larger and the smaller extent of its
// tool in inches (a straight draw that ends where it starts marks one spot as a flash does, and
// counts as one); a segment adds its length in inches, an arc its radius times its sweep
// (single-quadrant arcs take the centre of the four sign choices that sweeps at most a quarter
// turn with the nearest end radii; a multi-quadrant arc that ends where it starts is a full
// circle about the given centre). An arc whose end radii differ is measured as the circular arc
// through both of its ends whose centre lies nearest the given one (the given centre moved
// onto the chord's perpendicular bisector), so that the arc measured ends where the file says:
// measured with the start radius about the given centre, an arc of gerbv's protel-pnp whose end
// radii differ by 1 mil is 0.7 mil shorter than the arc drawn to its end.
//   P 0.06 0.06
//   T 0.008 0.008 0.1234
//   A 0.013 0.013 0.4524
// Standard shapes are measured directly; a macro's extent is the box of its circle, vector
// line, centre line, outline and polygon primitives with the tool's parameters put in. Unknown
// constructs stop the run with a message on stderr and exit code 2.
//   node scripts/aperture_uses.mjs <file>...
// scripts/make_aperture_uses_fixture.sh runs it once over the arduino-uno board; its output is
// committed, so the tests never need node.
import {createRequire} from 'module'
import fs from 'fs'

const require = createRequire('/usr/lib/node_modules/')
const {createParser} = require('@tracespace/parser')

function fail(message) {
    process.stderr.write(message + '\n')
    process.exit(2)
}

function evaluate(value, vars) {
    if (typeof value === 'number') return value
    if (typeof value === 'string') {
        if (!(value in vars)) fail('unknown macro variable ' + value)
        return vars[value]
    }
    const a = evaluate(value.left, vars), b = evaluate(value.right, vars)
    switch (value.operator) {
        case '+': return a + b
        case '-': return a - b
        case 'x': return a * b
        case '/': return a / b
    }
    fail('unknown operator ' + value.operator)
}

// Points turned about the origin by degrees counter-clockwise.
function rotate([x, y], degrees) {
    const r = degrees * Math.PI / 180, c = Math.cos(r), s = Math.sin(r)
    return [x * c - y * s, x * s + y * c]
}

function macroBox(macro, params) {
    const vars = {}
    params.forEach((p, i) => { vars['$' + (i + 1)] = p })
    const points = []
    const add = (p) => points.push(p)
    for (const node of macro.children) {
        if (node.type === 'macroVariable') {
            vars[node.name] = evaluate(node.value, vars)
            continue
        }
        if (node.type !== 'macroPrimitive') fail('unknown macro node ' + node.type)
        const m = node.modifiers.map((v) => evaluate(v, vars))
        switch (node.code) {
            case '1': { // exposure, diameter, x, y[, rotation]
                const r = m[1] / 2
                const c = rotate([m[2], m[3]], m[4] || 0)
                add([c[0] - r, c[1] - r]); add([c[0] + r, c[1] + r])
                break
            }
            case '20': { // exposure, width, x1, y1, x2, y2, rotation
                const w = m[1] / 2, dx = m[4] - m[2], dy = m[5] - m[3]
                const len = Math.hypot(dx, dy) || 1
                const nx = -dy / len * w, ny = dx / len * w
                for (const [x, y] of [[m[2], m[3]], [m[4], m[5]]])
                    for (const s of [1, -1]) add(rotate([x + s * nx, y + s * ny], m[6] || 0))
                break
            }
            case '21': { // exposure, width, height, cx, cy, rotation
                for (const sx of [-1, 1])
                    for (const sy of [-1, 1])
                        add(rotate([m[3] + sx * m[1] / 2, m[4] + sy * m[2] / 2], m[5] || 0))
                break
            }
            case '4': { // exposure, n, x0, y0, ..., rotation
                const n = m[1]
                for (let i = 0; i <= n; ++i) add(rotate([m[2 + 2 * i], m[3 + 2 * i]], m[4 + 2 * n] || 0))
                break
            }
            case '5': { // exposure, vertices, cx, cy, diameter, rotation
                for (let i = 0; i < m[1]; ++i) {
                    const a = (360 / m[1]) * i
                    const p = rotate([m[4] / 2, 0], a)
                    add(rotate([m[2] + p[0], m[3] + p[1]], m[5] || 0))
                }
                break
            }
            default:
                fail('unsupported macro primitive ' + node.code)
        }
    }
    const xs = points.map((p) => p[0]), ys = points.map((p) => p[1])
    return [Math.max(...xs) - Math.min(...xs), Math.max(...ys) - Math.min(...ys)]
}

function toolSize(shape, macros) {
    switch (shape.type) {
        case 'circle': return [shape.diameter, shape.diameter]
        case 'rectangle':
        case 'obround': return [shape.xSize, shape.ySize]
        case 'polygon': {
            const pts = []
            for (let i = 0; i < shape.vertices; ++i)
                pts.push(rotate([shape.diameter / 2, 0], (shape.rotation || 0) + 360 / shape.vertices * i))
            const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1])
            return [Math.max(...xs) - Math.min(...xs), Math.max(...ys) - Math.min(...ys)]
        }
        case 'macroShape': {
            if (!(shape.name in macros)) fail('unknown macro ' + shape.name)
            return macroBox(macros[shape.name], shape.params)
        }
    }
    fail('unknown tool shape ' + shape.type)
}

// A coordinate string in the file's format: implied decimals, leading or trailing zeros left out.
function decode(text, format, suppression) {
    if (text.includes('.')) return parseFloat(text)
    const sign = text.startsWith('-') ? -1 : 1
    let digits = text.replace(/^[+-]/, '')
    if (suppression === 'trailing') digits = digits.padEnd(format[0] + format[1], '0')
    return sign * parseInt(digits, 10) / Math.pow(10, format[1])
}

// An arc's radius times its sweep, from the start `from` to `to` with the centre offsets (i, j);
// all in file units.
function arcLength(from, to, i, j, clockwise, multi) {
    const sweepOf = (c) => {
        const a0 = Math.atan2(from[1] - c[1], from[0] - c[0])
        const a1 = Math.atan2(to[1] - c[1], to[0] - c[0])
        let sweep = clockwise ? a0 - a1 : a1 - a0
        while (sweep < 0) sweep += 2 * Math.PI
        while (sweep >= 2 * Math.PI) sweep -= 2 * Math.PI
        return sweep
    }
    const radius = (c, p) => Math.hypot(p[0] - c[0], p[1] - c[1])
    // The point of the chord's perpendicular bisector nearest c (c itself for a full circle).
    const onBisector = (c) => {
        const dx = to[0] - from[0], dy = to[1] - from[1]
        const chord = Math.hypot(dx, dy)
        if (chord === 0) return c
        const mx = (from[0] + to[0]) / 2, my = (from[1] + to[1]) / 2
        const nx = -dy / chord, ny = dx / chord
        const t = (c[0] - mx) * nx + (c[1] - my) * ny
        return [mx + nx * t, my + ny * t]
    }
    const lengthAbout = (c) => {
        const drawn = onBisector(c)
        return sweepOf(drawn) * radius(drawn, from)
    }
    if (multi) {
        const c = [from[0] + i, from[1] + j]
        const full = from[0] === to[0] && from[1] === to[1]
        return full ? 2 * Math.PI * radius(c, from) : lengthAbout(c)
    }
    let best = null
    for (const si of [1, -1])
        for (const sj of [1, -1]) {
            const c = [from[0] + si * Math.abs(i), from[1] + sj * Math.abs(j)]
            const sweep = sweepOf(c)
            if (sweep > Math.PI / 2 + 1e-9) continue
            const miss = Math.abs(radius(c, from) - radius(c, to))
            if (!best || miss < best.miss) best = {miss, length: lengthAbout(c)}
        }
    if (!best) fail('no single-quadrant centre')
    return best.length
}

const out = []
for (const file of process.argv.slice(2)) {
    const parser = createParser()
    parser.feed(fs.readFileSync(file, 'utf8'))
    const tree = parser.results()
    let scale = 1 // to inches
    const macros = {}, tools = {}
    let tool = null, region = false, last = null, interpolation = 'line', multi = false
    let format = [2, 4], suppression = 'leading', x = 0, y = 0
    for (const node of tree.children) {
        switch (node.type) {
            case 'units': scale = node.units === 'mm' ? 1 / 25.4 : 1; break
            case 'toolMacro': macros[node.name] = node; break
            case 'toolDefinition': tools[node.code] = toolSize(node.shape, macros).map((v) => v * scale); break
            case 'toolChange': tool = node.code; break
            case 'regionMode': region = node.region; break
            case 'interpolateMode': if (node.mode) interpolation = node.mode; break
            case 'quadrantMode': multi = node.quadrant === 'multi'; break
            case 'coordinateFormat':
                if (node.format) format = node.format
                if (node.zeroSuppression) suppression = node.zeroSuppression
                if (node.mode && node.mode !== 'absolute') fail(file + ': incremental coordinates')
                break
            case 'graphic': {
                const kind = node.graphic || last
                last = node.graphic || last
                const c = node.coordinates || {}
                const from = [x, y]
                if ('x' in c) x = decode(c.x, format, suppression)
                if ('y' in c) y = decode(c.y, format, suppression)
                const spot = kind === 'segment' && !('i' in c) && !('j' in c) &&
                             from[0] === x && from[1] === y
                if (kind !== 'shape' && kind !== 'segment' && kind !== 'slot') break
                if (kind !== 'shape' && region) break
                const size = tools[tool]
                if (!size) fail(file + ': no tool ' + tool)
                const big = Math.max(...size), small = Math.min(...size)
                if (kind === 'shape' || spot) {
                    out.push('P ' + big + ' ' + small)
                } else {
                    if (interpolation === 'cwArc' || interpolation === 'ccwArc') {
                        const i = 'i' in c ? decode(c.i, format, suppression) : 0
                        const j = 'j' in c ? decode(c.j, format, suppression) : 0
                        const length = arcLength(from, [x, y], i, j, interpolation === 'cwArc',
                                                 multi) * scale
                        out.push('A ' + big + ' ' + small + ' ' + length)
                        break
                    }
                    if ('i' in c || 'j' in c) fail(file + ': centre offsets on a straight draw')
                    const length = Math.hypot(x - from[0], y - from[1]) * scale
                    out.push('T ' + big + ' ' + small + ' ' + length)
                }
                break
            }
        }
    }
}
process.stdout.write(out.join('\n') + '\n')
