// Counts the elements of Gerber files as @tracespace/parser reads them (a reader apart from the
// program's): flashes (a straight draw that ends where it starts marks one spot and counts as a
// flash, as the import's zero-length draw rule makes it a pad), straight and arc draws outside
// regions, and region contours (a contour ends at a move or at the end of region mode). One line
// per file:
//   <file name> <flashes> <straights> <arcs> <contours>
//   node scripts/element_counts.cjs <file>...
// scripts/make_element_counts_fixture.sh runs it once; the output is committed, so the tests
// never need node.
const fs = require('fs')
const path = require('path')
const {createParser} = require('@tracespace/parser')

// A coordinate string in the file's format: implied decimals, leading or trailing zeros left out.
function decode(text, format, suppression) {
  if (text.includes('.')) return parseFloat(text)
  const sign = text.startsWith('-') ? -1 : 1
  let digits = text.replace(/^[+-]/, '')
  if (suppression === 'trailing') digits = digits.padEnd(format[0] + format[1], '0')
  return sign * parseInt(digits, 10) / Math.pow(10, format[1])
}

for (const file of process.argv.slice(2)) {
  const parser = createParser()
  parser.feed(fs.readFileSync(file, 'utf8'))
  const tree = parser.results()
  if (tree.done !== true) {
    process.stderr.write(file + ': the parse did not finish\n')
    process.exit(2)
  }
  let flashes = 0, straights = 0, arcs = 0, contours = 0
  let region = false, contourOpen = false, mode = 'line', last = null
  let format = [2, 4], suppression = 'leading', x = 0, y = 0
  for (const node of tree.children) {
    if (node.type === 'interpolateMode') mode = node.mode
    else if (node.type === 'coordinateFormat') {
      if (node.format) format = node.format
      if (node.zeroSuppression) suppression = node.zeroSuppression
      if (node.mode && node.mode !== 'absolute') {
        process.stderr.write(file + ': incremental coordinates\n')
        process.exit(2)
      }
    } else if (node.type === 'regionMode') {
      region = node.region
      contourOpen = false
    } else if (node.type === 'graphic') {
      const kind = node.graphic || last
      last = kind
      const c = node.coordinates || {}
      const from = [x, y]
      if ('x' in c) x = decode(c.x, format, suppression)
      if ('y' in c) y = decode(c.y, format, suppression)
      if (region) {
        if (kind === 'segment' && !contourOpen) {
          contours++
          contourOpen = true
        } else if (kind === 'move') contourOpen = false
      } else if (kind === 'shape') flashes++
      else if (kind === 'segment') {
        if (mode !== 'line') arcs++
        else if (from[0] === x && from[1] === y) flashes++
        else straights++
      }
    }
  }
  console.log([path.basename(file), flashes, straights, arcs, contours].join(' '))
}
