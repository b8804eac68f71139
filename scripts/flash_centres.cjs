// Prints the flash positions (and the places of draws that do not move) of a Gerber file as the @tracespace/parser package reads them
// (npm install -g @tracespace/parser@5.0.0-next.0), one "x y" line in the file's unit each,
// sorted and without repeats: a reader apart from the program's, for the centroid fixtures.
// Coordinates are decoded from the file's format statement (zero suppression, digits); a
// coordinate a flash leaves out keeps its last value.
const fs = require('fs')
const {createParser} = require('@tracespace/parser')

const parser = createParser()
parser.feed(fs.readFileSync(process.argv[2], 'utf8'))
const tree = parser.results()
let format = [2, 4]
let zeros = 'leading'
let x = 0
let y = 0
const seen = new Set()

function decode(text) {
  let sign = 1
  let digits = text
  if (digits[0] === '+' || digits[0] === '-') {
    if (digits[0] === '-') sign = -1
    digits = digits.slice(1)
  }
  if (digits.includes('.')) return sign * Number(digits)
  const total = format[0] + format[1]
  if (zeros === 'trailing') digits = digits.padEnd(total, '0')
  else digits = digits.padStart(total, '0')
  return sign * Number(digits) / Math.pow(10, format[1])
}

for (const node of tree.children) {
  if (node.type === 'coordinateFormat') {
    if (node.format) format = node.format
    if (node.zeroSuppression) zeros = node.zeroSuppression
  }
  if (node.type !== 'graphic' || !node.coordinates) continue
  const px = x
  const py = y
  if (node.coordinates.x !== undefined) x = decode(node.coordinates.x)
  if (node.coordinates.y !== undefined) y = decode(node.coordinates.y)
  if (node.graphic === 'shape') seen.add(`${x} ${y}`)
  // A draw that does not move is a dot of its aperture: the program imports it as a pad.
  if (node.graphic === 'segment' && x === px && y === py) seen.add(`${x} ${y}`)
}
console.log([...seen].sort().join('\n'))
