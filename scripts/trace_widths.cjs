// The trace tools of Gerber files as @tracespace/parser reads them (a reader apart from the
// program's): per file the width of the thinnest tool that draws a straight or arc segment
// outside regions (a circle's diameter, the smaller side of a rectangle or obround; zero-width
// tools left out), how many segments it draws, the smallest flashed tool (its smaller side),
// the number of region contours and of segments drawn with zero-width tools. Widths in inches.
// One line per file:
//   <file name> <thinnest trace> <its segments> <smallest flash> <contours> <zero-width segments>
// "-" where there is none; a tool that is a macro counts as unknown and is named "macro".
//   node scripts/trace_widths.cjs <file>...
// scripts/make_trace_widths_fixture.sh runs it once; the output is committed, so the tests
// never need node.
const fs = require('fs')
const path = require('path')
const {createParser} = require('@tracespace/parser')

function smallerSide(shape) {
  switch (shape.type) {
    case 'circle':
      return shape.diameter
    case 'rectangle':
    case 'obround':
      return Math.min(shape.xSize, shape.ySize)
    case 'polygon':
      return shape.diameter
    default:
      return null
  }
}

function format(value) {
  return value === null ? '-' : Number(value.toFixed(6)).toString()
}

for (const file of process.argv.slice(2)) {
  const parser = createParser()
  parser.feed(fs.readFileSync(file, 'utf8'))
  const tree = parser.results()
  if (tree.done !== true) {
    process.stderr.write(file + ': the parse did not finish\n')
    process.exit(2)
  }
  const tools = {}
  let scale = 1, tool = null, region = false, last = null
  let contours = 0, contourOpen = false, zeroDraws = 0, flashMin = null
  const drawn = {}
  for (const node of tree.children) {
    if (node.type === 'units') scale = node.units === 'mm' ? 1 / 25.4 : 1
    else if (node.type === 'toolDefinition') {
      const side = smallerSide(node.shape)
      tools[node.code] = side === null ? 'macro' : side
    } else if (node.type === 'toolChange') tool = node.code
    else if (node.type === 'regionMode') {
      region = node.region
      contourOpen = false
    } else if (node.type === 'graphic') {
      const kind = node.graphic || last
      last = kind
      const size = tools[tool]
      if (region) {
        if (kind === 'segment' && !contourOpen) {
          contours++
          contourOpen = true
        } else if (kind === 'move') contourOpen = false
      } else if (kind === 'shape') {
        if (typeof size === 'number' && (flashMin === null || size * scale < flashMin))
          flashMin = size * scale
      } else if (kind === 'segment') {
        if (size === 0) zeroDraws++
        else if (size !== undefined) drawn[tool] = (drawn[tool] || 0) + 1
      }
    }
  }
  let thinnest = null, count = 0, macro = false
  for (const code of Object.keys(drawn)) {
    if (tools[code] === 'macro') {
      macro = true
      continue
    }
    const w = tools[code] * scale
    if (thinnest === null || w < thinnest - 1e-9) {
      thinnest = w
      count = drawn[code]
    } else if (Math.abs(w - thinnest) <= 1e-9) count += drawn[code]
  }
  console.log([path.basename(file), format(thinnest) + (macro ? '+macro' : ''), count,
               format(flashMin), contours, zeroDraws].join(' '))
}
