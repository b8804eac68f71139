// The dark objects of a Gerber file as @tracespace/parser reads it (a reader apart from the
// program's), one line each, in inches:
//   T <code> circle <diameter> [hole <diameter>]
//   T <code> rectangle <x size> <y size> [hole <diameter>]
//   F <code> <x> <y>                 a flash
//   D <code> <x1> <y1> <x2> <y2>     a straight draw
// Only what scripts/centre_raster.py draws is accepted: straight draws and flashes of round and
// rectangular tools in dark polarity, no regions, arcs, macros or step-and-repeat; anything else
// stops the script with a message, so a fixture is never made from a partial reading.
//   node scripts/gerber_objects.cjs <file>
const fs = require('fs')
const {createParser} = require('@tracespace/parser')

function fail(what) {
  process.stderr.write(process.argv[2] + ': ' + what + '\n')
  process.exit(2)
}

const parser = createParser()
parser.feed(fs.readFileSync(process.argv[2], 'utf8'))
const tree = parser.results()
if (tree.done !== true) fail('the parse did not finish')
let format = [2, 4], zeros = 'leading', scale = 1, tool = null, x = 0, y = 0, last = null
let mode = 'line'
const lines = []
function coordinate(text) {
  if (text === undefined) return null
  let sign = 1
  if (text[0] === '-' || text[0] === '+') {
    if (text[0] === '-') sign = -1
    text = text.slice(1)
  }
  if (text.includes('.')) return sign * parseFloat(text) * scale
  if (zeros === 'trailing') text = text.padEnd(format[0] + format[1], '0')
  return sign * parseInt(text, 10) / Math.pow(10, format[1]) * scale
}
for (const node of tree.children) {
  switch (node.type) {
    case 'coordinateFormat':
      if (node.format) format = node.format
      if (node.zeroSuppression) zeros = node.zeroSuppression
      if (node.mode === 'incremental') fail('incremental coordinates')
      break
    case 'units':
      scale = node.units === 'mm' ? 1 / 25.4 : 1
      break
    case 'toolDefinition': {
      const s = node.shape, h = node.hole
      let line = 'T ' + node.code + ' ' + s.type
      if (s.type === 'circle') line += ' ' + s.diameter * scale
      else if (s.type === 'rectangle') line += ' ' + s.xSize * scale + ' ' + s.ySize * scale
      else line = null
      if (line && h) {
        if (h.type !== 'circle') fail('tool ' + node.code + ' has a rectangular hole')
        line += ' hole ' + h.diameter * scale
      }
      // A tool the raster cannot draw is named only when it is used.
      if (line && !/NaN/.test(line)) lines.push(line)
      break
    }
    case 'toolChange':
      tool = node.code
      break
    case 'interpolateMode':
      mode = node.mode
      break
    case 'regionMode':
      if (node.region) fail('regions')
      break
    case 'loadPolarity':
      if (node.polarity !== 'dark') fail('clear polarity')
      break
    case 'stepRepeat':
      if (node.stepRepeat && Object.keys(node.stepRepeat).length) fail('step and repeat')
      break
    case 'graphic': {
      const kind = node.graphic || last
      last = kind
      const px = x, py = y
      const nx = coordinate(node.coordinates.x), ny = coordinate(node.coordinates.y)
      if (nx !== null) x = nx
      if (ny !== null) y = ny
      if (kind === 'shape') lines.push('F ' + tool + ' ' + x + ' ' + y)
      else if (kind === 'segment') {
        if (mode !== 'line') fail('arcs')
        lines.push('D ' + tool + ' ' + px + ' ' + py + ' ' + x + ' ' + y)
      }
      break
    }
  }
}
const defined = new Set(lines.filter(l => l[0] === 'T').map(l => l.split(' ')[1]))
for (const l of lines)
  if (l[0] !== 'T' && !defined.has(l.split(' ')[1])) fail('tool ' + l.split(' ')[1] + ' cannot be drawn')
process.stdout.write(lines.join('\n') + '\n')
