// Prints the regions of a Gerber file as the @tracespace/parser package reads them
// (npm install @tracespace/parser@5.0.0-next.0; a reader apart from the program's), one line per
// G36 .. G37 block: its number of contours (a move inside the block starts another), its number
// of vertices (contour starts and segment ends, arcs by their end points), and twice the absolute
// area of the polygon through those vertices (contours added with their signs), in file units
// squared. Coordinates must be absolute with leading zeros omitted (as the program writes them).
//   NODE_PATH=<folder with @tracespace/parser> node scripts/strip_regions.cjs <file>
const fs = require('fs')
const {createParser} = require('@tracespace/parser')

const parser = createParser()
parser.feed(fs.readFileSync(process.argv[2], 'utf8'))
const tree = parser.results()
let x = 0
let y = 0
let region = null
const lines = []
for (const node of tree.children) {
  if (node.type === 'coordinateFormat' &&
      (node.zeroSuppression !== 'leading' || node.mode !== 'absolute'))
    throw new Error('only absolute coordinates without leading zeros are read')
  if (node.type === 'regionMode') {
    if (node.region) {
      region = []
    } else if (region) {
      let twice = 0n
      let vertices = 0
      for (const c of region) {
        vertices += c.length
        for (let k = 0; k < c.length; ++k) {
          const p = c[k]
          const q = c[(k + 1) % c.length]
          twice += p[0] * q[1] - q[0] * p[1]
        }
      }
      if (twice < 0n) twice = -twice
      lines.push(`${region.length} ${vertices} ${twice}`)
      region = null
    }
    continue
  }
  if (node.type !== 'graphic') continue
  const c = node.coordinates || {}
  if (c.x !== undefined) x = parseInt(c.x, 10)
  if (c.y !== undefined) y = parseInt(c.y, 10)
  if (!region) continue
  const p = [BigInt(x), BigInt(y)]
  if (node.graphic === 'move' || region.length === 0) {
    region.push([p])
  } else if (node.graphic === 'segment') {
    const contour = region[region.length - 1]
    const last = contour[contour.length - 1]
    // The closing vertex repeats the contour's start.
    if (!(p[0] === contour[0][0] && p[1] === contour[0][1]) &&
        !(p[0] === last[0] && p[1] === last[1]))
      contour.push(p)
  }
}
console.log(lines.join('\n'))
