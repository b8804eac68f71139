// Reads an Excellon drill program with @tracespace/parser (npm install -g
// @tracespace/parser@5.0.0-next.0) and prints one line: the file's unit, the smallest diameter of
// the tools that drill at least one hit, and the number of hits drilled with that diameter.
// Exits with status 1 when the parser does not reach the end of the program.
const fs = require('fs')
const {createParser} = require('@tracespace/parser')

// This parser version stops at a bare "%" line (the header's end, or a rewind mark before the
// header): drop one before M48 and put M95, the same header end, in place of the other.
let inHeader = false
const text = fs.readFileSync(process.argv[2], 'utf8').split(/\r?\n/).map(line => {
  if (/^M48\b/.test(line)) inHeader = true
  if (line.trim() !== '%') return line
  if (!inHeader) return ''
  inHeader = false
  return 'M95'
}).join('\n')

const parser = createParser()
parser.feed(text)
const tree = parser.results()
if (tree.done !== true || tree.filetype !== 'drill') {
  console.error(`${process.argv[2]}: not read to its end`)
  process.exit(1)
}
let units = null
let tool = null
const diameters = {}
const hits = {}
for (const node of tree.children) {
  if (node.type === 'units') units = node.units
  if (node.type === 'toolDefinition' && node.shape.type === 'circle') diameters[node.code] = node.shape.diameter
  if (node.type === 'toolChange') tool = node.code
  if (node.type === 'graphic' && (node.graphic === null || node.graphic === 'shape'))
    hits[tool] = (hits[tool] || 0) + 1
}
let smallest = Infinity
for (const code of Object.keys(hits))
  if (code in diameters) smallest = Math.min(smallest, diameters[code])
let count = 0
for (const code of Object.keys(hits))
  if (diameters[code] === smallest) count += hits[code]
console.log(`${units} ${smallest} ${count}`)
