// Test helper: reads Gerber files with the @tracespace/parser package (a reader apart from the
// program's) and prints one line per file: its name, the numbers of flashes (with the draws that
// end where they start, which the import makes pads by default), of drawn straight segments and
// arcs outside regions, of region contours, and the box of every coordinate the
// file reaches (flash points, segment ends, contour vertices; arcs are refused) in inches:
//   core.GTL 178 1203 0 0 0.3 0.25 2.9 2.1
// Only the absolute, inch, leading-zero-omitted coordinates of the tracespace boards are taken;
// anything else stops the run with a message on stderr and exit code 2.
//   NODE_PATH=<folder with @tracespace/parser> node scripts/layer_counts.cjs <file>...
// scripts/make_layer_counts_fixture.sh runs it once; its output is committed, so the tests never
// need node.
const fs = require('fs')
const path = require('path')
const {createParser} = require('@tracespace/parser')

function fail(message) {
  process.stderr.write(message + '\n')
  process.exit(2)
}

for (const file of process.argv.slice(2)) {
  const parser = createParser()
  parser.feed(fs.readFileSync(file, 'utf8'))
  const tree = parser.results()
  let decimals = null
  let inch = true
  let x = 0, y = 0, region = false, arc = false
  let flashes = 0, segments = 0, arcs = 0, contours = 0, contourOpen = false
  let box = null
  const include = () => {
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)]
              : [x, y, x, y]
  }
  const read = (c) => {
    if (decimals === null) fail(file + ': coordinates before the format')
    if (c.x !== undefined) x = parseInt(c.x, 10) / Math.pow(10, decimals)
    if (c.y !== undefined) y = parseInt(c.y, 10) / Math.pow(10, decimals)
    if (c.i !== undefined || c.j !== undefined) arc = true
  }
  for (const n of tree.children) {
    switch (n.type) {
      case 'coordinateFormat':
        if (n.zeroSuppression !== 'leading' || n.mode !== 'absolute') fail(file + ': format')
        decimals = n.format[1]
        break
      case 'units':
        inch = n.units === 'in'
        break
      case 'interpolateMode':
        arc = n.mode === 'cw' || n.mode === 'ccw'
        if (arc) fail(file + ': arcs are not measured')
        break
      case 'regionMode':
        region = n.region
        contourOpen = false
        break
      case 'graphic': {
        const before = [x, y]
        read(n.coordinates || {})
        if (n.graphic === 'shape') {
          ++flashes
          include()
        } else if (n.graphic === 'move') {
          contourOpen = false
        } else if (n.graphic === 'segment') {
          if (region) {
            if (!contourOpen) {
              ++contours
              contourOpen = true
              const now = [x, y]
              ;[x, y] = before
              include()
              ;[x, y] = now
            }
          } else if (x === before[0] && y === before[1]) {
            // A draw that ends where it starts marks one spot: the import makes it a pad.
            ++flashes
          } else {
            ++segments
            const now = [x, y]
            ;[x, y] = before
            include()
            ;[x, y] = now
          }
          include()
        } else {
          fail(file + ': graphic ' + n.graphic)
        }
        break
      }
    }
  }
  if (!inch) fail(file + ': not in inches')
  if (!box) box = [0, 0, 0, 0]
  console.log([path.basename(file), flashes, segments, arcs, contours, ...box].join(' '))
}
