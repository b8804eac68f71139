// Parses a Gerber file with @tracespace/parser (npm install -g @tracespace/parser@5.0.0-next.0)
// and prints one line of JSON: whether the parse finished, the statements it could not place
// other than X2 attributes, and the numbers of flashes, segments and tool definitions.
const fs = require('fs')
const {createParser} = require('@tracespace/parser')

const parser = createParser()
parser.feed(fs.readFileSync(process.argv[2], 'utf8'))
const tree = parser.results()
const summary = {done: tree.done === true, unplaced: [], flashes: 0, segments: 0, tools: 0}
for (const node of tree.children) {
  if (node.type === 'unimplemented' && !/^%T[FAOD]/.test(node.value)) summary.unplaced.push(node.value)
  if (node.type === 'graphic' && node.graphic === 'shape') summary.flashes++
  if (node.type === 'graphic' && node.graphic === 'segment') summary.segments++
  if (node.type === 'toolDefinition') summary.tools++
}
console.log(JSON.stringify(summary))
