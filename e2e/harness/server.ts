// The real platform server with demo data, on the origin the console is built
// for, with a fresh data directory per start() and captured output.
import { execFile, spawn, type ChildProcess } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { createConnection } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { consoleDir, port, serverBinary } from './paths'

export const HOST = '127.0.0.1'
/**
 * The console calls the server origin fixed at its build, 127.0.0.1:8787 by
 * default. DV_E2E_PORT with a console built for that origin (DV_SERVER_ORIGIN
 * at build, DV_CONSOLE_DIR here) runs the suite elsewhere; each parallel worker
 * has a port of its own (paths.ts).
 */
export const PORT = port
export const ORIGIN = `http://${HOST}:${PORT}`
export const API = `${ORIGIN}/api/v1`

/** The password of every demo account in these tests. */
export const DEMO_PASSWORD = 'e2e-Demo-Pass-4711'

export const demo = {
  admin: 'admin@dunvelo.test',
  employee: 'employee@dunvelo.test',
  admin2fa: 'admin2fa@dunvelo.test',
  pending: 'pending@dunvelo.test',
  unverified: 'unverified@dunvelo.test',
  organization: 'org@dunvelo.test',
  company: 'company@dunvelo.test',
  partner: 'partner@dunvelo.test',
  driver: 'driver@dunvelo.test',
  supplier: 'supplier@dunvelo.test',
} as const

export interface ServerOptions {
  /** Platform settings passed as `--setting KEY=VALUE`. */
  settings?: Record<string, string | number>
  /** More command-line arguments, such as test switches. */
  args?: string[]
}

// Seeding the demo takes longer on a machine busy with builds: DV_E2E_READY_MS waits longer.
const READY_TIMEOUT_MS = Number(process.env.DV_E2E_READY_MS || 20_000)
const STOP_TIMEOUT_MS = 5_000

/** The port opens at once; the API answers 503 until the database is ready and seeded. */
async function started(): Promise<boolean> {
  const answer = await fetch(`${API}/app-version`).catch(() => null)
  return answer?.ok ?? false
}

function portAnswers(): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host: HOST, port: PORT })
    socket.once('connect', () => {
      socket.destroy()
      resolve(true)
    })
    socket.once('error', () => resolve(false))
  })
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

export class DemoServer {
  private process: ChildProcess | null = null
  private log = ''

  private constructor(
    readonly dataDir: string,
    private readonly options: ServerOptions,
  ) {}

  /** Starts a server on a fresh, demo-seeded database. */
  static async start(options: ServerOptions = {}): Promise<DemoServer> {
    const server = new DemoServer(mkdtempSync(join(tmpdir(), 'dv-e2e-data-')), options)
    await server.resume()
    return server
  }

  /** Everything the server wrote to stdout and stderr since the first start. */
  get output(): string {
    return this.log
  }

  get running(): boolean {
    return this.process !== null
  }

  /** The two-step key of the demo account admin2fa, as printed at seeding. */
  get twoStepKey(): string {
    const key = /admin2fa@dunvelo\.test two-step key: ([A-Z2-7]+)/.exec(this.log)?.[1]
    if (!key) throw new Error(`the server printed no two-step key:\n${this.log}`)
    return key
  }

  /** Every e-mail the server has sent (verification and reset links), as it prints them. */
  outbox(): Promise<string> {
    return new Promise((resolve, reject) => {
      execFile(serverBinary, ['--data', this.dataDir, '--outbox'], { timeout: 10_000 }, (error, stdout) =>
        error ? reject(error) : resolve(stdout),
      )
    })
  }

  /** Starts the server again on the same data (after stop()). */
  async resume(): Promise<void> {
    if (this.process) throw new Error('server already running')
    if (await portAnswers()) {
      throw new Error(`${ORIGIN} is already in use; stop whatever listens there before the end-to-end tests`)
    }
    const args = ['--listen', `${HOST}:${PORT}`, '--data', this.dataDir, '--demo', '--console', consoleDir]
    for (const [key, value] of Object.entries(this.options.settings ?? {})) args.push('--setting', `${key}=${value}`)
    args.push(...(this.options.args ?? []))
    const child = spawn(serverBinary, args, {
      env: { ...process.env, DUNVELO_DEMO_PASSWORD: DEMO_PASSWORD },
      stdio: ['ignore', 'pipe', 'pipe'],
    })
    this.process = child
    child.stdout!.on('data', (chunk: Buffer) => (this.log += chunk.toString()))
    child.stderr!.on('data', (chunk: Buffer) => (this.log += chunk.toString()))
    child.once('exit', () => {
      if (this.process === child) this.process = null
    })

    const deadline = Date.now() + READY_TIMEOUT_MS
    while (Date.now() < deadline) {
      if (!this.process) throw new Error(`server exited at start (code ${child.exitCode}):\n${this.log}`)
      if (await started()) return
      await sleep(100)
    }
    await this.stop()
    throw new Error(`server did not start on ${ORIGIN} within ${READY_TIMEOUT_MS} ms:\n${this.log}`)
  }

  /** Stops the server and waits until its port is closed; the data stays. */
  async stop(): Promise<void> {
    const child = this.process
    if (!child) return
    const exited = new Promise((resolve) => child.once('exit', resolve))
    child.kill('SIGTERM')
    const killed = await Promise.race([exited.then(() => false), sleep(STOP_TIMEOUT_MS).then(() => true)])
    if (killed) {
      child.kill('SIGKILL')
      await exited
    }
    this.process = null
    while (await portAnswers()) await sleep(50)
  }

  async restart(): Promise<void> {
    await this.stop()
    await this.resume()
  }

  /** Stops the server and removes its data. */
  async dispose(): Promise<void> {
    await this.stop()
    rmSync(this.dataDir, { recursive: true, force: true })
  }
}

export interface LoginResult {
  access_token: string
  refresh_token?: string
  user: { id: string; role: string; status: string; [member: string]: unknown }
}

/** Signs a demo account in through the API (for setting up data), outside any browser. */
export async function apiSignIn(email: string, code?: string): Promise<LoginResult> {
  const answer = await fetch(`${API}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Accept-Language': 'en' },
    body: JSON.stringify(code === undefined ? { email, password: DEMO_PASSWORD } : { email, password: DEMO_PASSWORD, code }),
  })
  const body = (await answer.json()) as { data?: LoginResult; error?: unknown }
  if (!answer.ok || !body.data) throw new Error(`sign-in of ${email} failed (${answer.status}): ${JSON.stringify(body)}`)
  return body.data
}
