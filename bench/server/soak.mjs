// Load driver of bench/server/soak.sh: a mixed staff workload against a
// running server. First a closed loop (every connection sends its next
// request as soon as the last one answered) finds the ceiling; then the same
// mix runs open loop at half of it on a fixed arrival schedule, latency
// counted from the scheduled moment, so queueing shows in the figures. In the
// soak, orders are created at CREATES_PER_MINUTE (a platform's pace, not the
// ceiling's) beside the rest of the mix, which fills the half rate.
//
//   node bench/server/soak.mjs BASE PASSWORD CEILING_SECONDS SOAK_SECONDS CONNECTIONS DRIVERS_JSON CREATES_PER_MINUTE
//
// The workload is stateful: organizations create delivery orders and upload
// their receipts, staff confirm (now and then reject) them, assign a driver
// and take the order to delivered, between lists and details of every area.
import http from 'node:http'
import { randomUUID } from 'node:crypto'

const [base, password, ceilingArg, soakArg, connectionsArg, driversArg, createsArg] = process.argv.slice(2)
const createsPerMinute = Number(createsArg)
/** In the soak, creates come only on their own schedule; the mix reads where it would create. */
let pacedCreates = false
const ceilingSeconds = Number(ceilingArg)
const soakSeconds = Number(soakArg)
const connections = Number(connectionsArg)
// [{id, category, active}] of the demo's drivers.
const drivers = JSON.parse(driversArg)
const driverLimit = 20
const url = new URL(base)
const agent = new http.Agent({ keepAlive: true, maxSockets: connections })
let socketErrors = 0

// A PNG signature and a 1 × 1 header are enough for the server to take the bytes as a picture.
const png = Buffer.concat([
  Buffer.from('89504e470d0a1a0a0000000d494844520000000100000001080200000090775362', 'hex'),
  Buffer.from(' soak receipt'),
])

// Requests wait here for one of the connections rather than in the agent,
// so each is built, and its token read, when it goes out.
let free = connections
const queue = []
async function slot() {
  if (free > 0) {
    free -= 1
    return
  }
  await new Promise((resolve) => queue.push(resolve))
}
function release() {
  const next = queue.shift()
  if (next) next()
  else free += 1
}

async function request(method, path, options = {}) {
  await slot()
  try {
    return await send(method, path, options)
  } finally {
    release()
  }
}

function send(method, path, { as, json, form, key } = {}) {
  const token = as && tokens[as]
  const headers = {}
  let body
  if (token) headers.authorization = `Bearer ${token}`
  if (key) headers['idempotency-key'] = key
  if (json !== undefined) {
    body = Buffer.from(JSON.stringify(json))
    headers['content-type'] = 'application/json'
  } else if (form) {
    const boundary = `soak${randomUUID().replaceAll('-', '')}`
    const parts = []
    for (const [name, value] of Object.entries(form)) {
      const file = Buffer.isBuffer(value)
      parts.push(Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${name}"` +
        (file ? `; filename="${name}.png"\r\nContent-Type: image/png` : '') + '\r\n\r\n'))
      parts.push(file ? value : Buffer.from(String(value)))
      parts.push(Buffer.from('\r\n'))
    }
    parts.push(Buffer.from(`--${boundary}--\r\n`))
    body = Buffer.concat(parts)
    headers['content-type'] = `multipart/form-data; boundary=${boundary}`
  }
  if (body) headers['content-length'] = body.length
  return new Promise((resolve) => {
    const req = http.request({ host: url.hostname, port: url.port, path: url.pathname + path, method, headers, agent },
      (res) => {
        const chunks = []
        res.on('data', (chunk) => chunks.push(chunk))
        res.on('end', () => {
          let parsed = null
          try { parsed = JSON.parse(Buffer.concat(chunks).toString()) } catch { /* not JSON */ }
          resolve({ status: res.statusCode, body: parsed })
        })
        res.on('error', (error) => resolve({ status: 0, error }))
      })
    req.on('error', (error) => {
      socketErrors += 1
      resolve({ status: 0, error })
    })
    if (body) req.write(body)
    req.end()
  })
}

// Whether an answer is the one the workload expects; the first few that are
// not are shown with their error.
let shown = 0
function expected(answer, status) {
  if (answer.status === status) return true
  if (shown < 20 && answer.status !== 0) {
    shown += 1
    console.error(`answer ${answer.status} where ${status} was expected: ${JSON.stringify(answer.body)}`)
  }
  return false
}

// ---- accounts ----

const accounts = { employee: 'employee@dunvelo.test', admin: 'admin@dunvelo.test',
  org: 'org@dunvelo.test', company: 'company@dunvelo.test' }
const tokens = {}
async function signIn() {
  for (const [who, email] of Object.entries(accounts)) {
    // Past the queue: a renewal waiting behind a backlog would let the old tokens lapse.
    const answer = await send('POST', '/auth/login', { json: { email, password } })
    if (answer.status !== 200) throw new Error(`sign-in of ${email}: ${answer.status} ${JSON.stringify(answer.body)}`)
    tokens[who] = answer.body.data.access_token
  }
}

// ---- the orders moving through their life ----

// Each order waits in one stage; an action takes it out while its request
// runs, so no two requests act on one order at once.
const stages = { upload: [], confirm: [], assign: [], processing: [], shipped: [], delivered: [] }
const seen = []  // ids of orders for details
let counter = 0
const random = (list) => list[Math.floor(Math.random() * list.length)]
const categories = [...new Set(drivers.map((d) => d.category))]

function orderBody() {
  counter += 1
  return {
    pickup: { lat: 15.6 + Math.random() / 100, lng: 32.53, address: 'الخرطوم، شارع المطار' },
    dropoff: { lat: 14.4, lng: 33.52 + Math.random() / 100, address: 'ود مدني' },
    weight_kg: 1 + (counter % 15),
    category: random(categories),
    recipient_name: `مستلم ${counter}`,
    recipient_phone: '0912 345 678',
    notes: `soak ${counter}`,
  }
}

const freeDriver = (category) =>
  drivers.filter((d) => d.category === category && d.active < driverLimit).sort((a, b) => a.active - b.active)[0]

// Every operation returns the answer's status and whether it was one the
// workload expects.
async function create() {
  const owner = Math.random() < 0.5 ? 'org' : 'company'
  const body = orderBody()
  const answer = await request('POST', '/delivery-orders', { as: owner, json: body, key: randomUUID() })
  if (expected(answer, 201)) {
    const order = answer.body.data
    seen.push(order.id)
    if (seen.length > 2000) seen.splice(0, 1000)
    stages.upload.push({ id: order.id, owner, category: body.category })
  }
  return expected(answer, 201)
}

// A staff status move that hands the order on to the next stage.
function moveTo(to, next) {
  return async (order) => {
    const answer = await request('POST', `/delivery-orders/${order.id}/status`, { as: 'employee', json: { to } })
    if (!expected(answer, 200)) return false
    stages[next].push(order)
    return true
  }
}

const progress = {
  async upload(order) {
    // The create answer names no charge: the organization opens its order, as the console does.
    if (!order.charge) {
      const detail = await request('GET', `/delivery-orders/${order.id}`, { as: order.owner })
      if (!expected(detail, 200)) return false
      order.charge = detail.body.data.charge.id
    }
    const answer = await request('POST', `/charges/${order.charge}/payments`,
      { as: order.owner, form: { receipt: png, note: 'تحويل بنكي' }, key: randomUUID() })
    if (!expected(answer, 201)) return false
    order.payment = answer.body.data.id
    stages.confirm.push(order)
    return true
  },
  async confirm(order) {
    if (!order.rejected && Math.random() < 0.1) {
      order.rejected = true
      const answer = await request('POST', `/payments/${order.payment}/reject`,
        { as: 'employee', json: { reason: 'لم يصل المبلغ' }, key: randomUUID() })
      if (!expected(answer, 200)) return false
      stages.upload.push(order)
      return true
    }
    const answer = await request('POST', `/payments/${order.payment}/confirm`,
      { as: 'employee', json: { reference: `TRX-${order.id.slice(-8)}` }, key: randomUUID() })
    if (!expected(answer, 200)) return false
    stages.assign.push(order)
    return true
  },
  async assign(order) {
    const driver = freeDriver(order.category)
    if (!driver) {
      stages.assign.push(order)
      return null
    }
    driver.active += 1
    order.driver = driver
    const answer = await request('POST', `/delivery-orders/${order.id}/assign`,
      { as: 'employee', json: { driver_id: driver.id } })
    if (!expected(answer, 200)) {
      driver.active -= 1
      return false
    }
    stages.processing.push(order)
    return true
  },
  processing: moveTo('processing', 'shipped'),
  shipped: moveTo('shipped', 'delivered'),
  async delivered(order) {
    const answer = await request('POST', `/delivery-orders/${order.id}/status`,
      { as: 'employee', form: { to: 'delivered', proof: png } })
    order.driver.active -= 1
    return expected(answer, 200)
  },
}

// Later stages first, so orders leave the pipeline as fast as they enter.
const order = ['delivered', 'shipped', 'processing', 'assign', 'confirm', 'upload']
async function advance() {
  for (const stage of order) {
    const waiting = stages[stage]
    if (waiting.length === 0) continue
    const next = waiting.shift()
    const done = await progress[stage](next)
    if (done !== null) return done
  }
  return pacedCreates ? list() : create()
}

const page = () => 1 + Math.floor(Math.random() * 5)
const reads = [
  () => `/delivery-orders?page=${page()}`,
  () => `/delivery-orders?status=${random(['pending_payment', 'available', 'taken', 'delivered'])}&page=${page()}`,
  () => `/delivery-orders?q=${encodeURIComponent('مستلم')}`,
  () => `/rentals?page=${page()}`,
  () => `/rentals?status=${random(['requested', 'confirmed', 'active', 'completed'])}`,
  () => `/vehicles?page=${page()}`,
  () => `/vehicles?approval=${random(['under_review', 'approved'])}`,
  () => `/users?page=${page()}`,
  () => `/users?role=${random(['organization', 'driver', 'vehicle_partner'])}&status=active`,
  () => `/payments?status=uploaded`,
  () => `/payments?page=${page()}`,
  () => `/notifications?page=${page()}`,
]
async function list() {
  const answer = await request('GET', random(reads)(), { as: 'employee' })
  return expected(answer, 200)
}
async function detail() {
  if (seen.length === 0) return list()
  const answer = await request('GET', `/delivery-orders/${random(seen)}`, { as: 'employee' })
  return expected(answer, 200)
}

// The mix: half reads, the rest orders created and moved on.
async function operation() {
  const roll = Math.random()
  if (roll < 0.4) return ['list', await list()]
  if (roll < 0.55) return ['detail', await detail()]
  if (roll < 0.65) return pacedCreates ? ['list', await list()] : ['create', await create()]
  return ['action', await advance()]
}

// ---- measuring ----

function newTally() {
  return { latencies: [], errors: 0, byKind: {} }
}
async function timed(tally, scheduled, run = operation) {
  let kind = 'socket'
  let ok = false
  try {
    ;[kind, ok] = await run()
  } catch (error) {
    console.error(`operation failed: ${error.stack}`)
  }
  const latency = performance.now() - scheduled
  tally.latencies.push(latency)
  tally.byKind[kind] = (tally.byKind[kind] ?? 0) + 1
  if (!ok) {
    tally.errors += 1
    if (tally.errors <= 20) console.error(`unexpected answer to a ${kind} operation`)
  }
}

function report(name, tally, seconds) {
  const sorted = Float64Array.from(tally.latencies).sort()
  const at = (q) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : 0)
  const rate = sorted.length / seconds
  console.log(`${name}: ${sorted.length} operations in ${seconds.toFixed(1)} s = ${rate.toFixed(1)}/s; ` +
    `latency p50 ${at(0.5).toFixed(1)} ms, p99 ${at(0.99).toFixed(1)} ms, max ${sorted.at(-1)?.toFixed(1) ?? 0} ms; ` +
    `unexpected answers ${tally.errors} (socket errors so far ${socketErrors})`)
  console.log(`  mix: ${Object.entries(tally.byKind).map(([k, n]) => `${k} ${n}`).join(', ')}`)
  return rate
}

async function closedLoop(seconds) {
  const tally = newTally()
  const start = performance.now()
  const end = start + seconds * 1000
  await Promise.all(Array.from({ length: connections }, async () => {
    while (performance.now() < end) await timed(tally, performance.now())
  }))
  return report('ceiling (closed loop)', tally, (performance.now() - start) / 1000)
}

const paced = async () => ['create', await create()]

/** The p99 of latencies in milliseconds; 0 for none. */
function p99(latencies) {
  const sorted = Float64Array.from(latencies).sort()
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(0.99 * sorted.length))] : 0
}

async function openLoop(rate, seconds) {
  const tally = newTally()
  const start = performance.now()
  const total = Math.floor(rate * seconds)
  const running = new Set()
  let lastReport = start
  let reported = 0
  // Each operation in turn is the next create while that one is due, so the two share the half rate.
  let nextCreate = start
  const createEvery = 60_000 / createsPerMinute
  for (let i = 0; i < total; i += 1) {
    const scheduled = start + (i * 1000) / rate
    const wait = scheduled - performance.now()
    // Never before its moment, or the latency it counts from there would read below zero.
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait))
    const creating = scheduled >= nextCreate
    if (creating) nextCreate += createEvery
    const run = timed(tally, scheduled, creating ? paced : operation).finally(() => running.delete(run))
    running.add(run)
    const now = performance.now()
    if (now - lastReport > 60_000) {
      lastReport = now
      // The last minute's p99 beside the others shows whether it stays flat.
      const minute = tally.latencies.slice(reported)
      reported = tally.latencies.length
      console.log(`  ${((now - start) / 1000).toFixed(0)} s: ${tally.latencies.length} done, ` +
        `${running.size} in flight, ${tally.errors} errors, p99 of the last minute ${p99(minute).toFixed(1)} ms`)
    }
    // Tokens live 15 minutes: sign in again every ten, but not as the run ends.
    if ((i + 1) % Math.max(1, Math.floor(rate * 600)) === 0 && i + 1 < total) {
      signIn().catch((error) => console.error(error.message))
    }
  }
  await Promise.all(running)
  return report(`soak at ${rate.toFixed(1)}/s (open loop)`, tally, (performance.now() - start) / 1000)
}

await signIn()
const ceiling = await closedLoop(ceilingSeconds)
await signIn()
pacedCreates = true
await openLoop(ceiling / 2, soakSeconds)
agent.destroy()
