import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { i18n } from '@/i18n'
import { currentUser } from '@/core/session'
import { resetCore, user } from '@/core/testing'
import { offline, outdated, unreachableScreen } from '@/core/app/status'
import App from './App.vue'

const Screen = { render: () => 'route screen' }

beforeEach(() => {
  resetCore('en')
  outdated.value = false
})
afterEach(() => {
  outdated.value = false
  resetCore()
})

async function rootText(role: string | null, isOutdated: boolean): Promise<string> {
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/', component: Screen }] })
  await router.push('/')
  currentUser.value = role ? { ...user('U1', role), status: 'suspended' } : null
  outdated.value = isOutdated
  const wrapper = mount(App, { global: { plugins: [router, i18n] } })
  const text = wrapper.text()
  wrapper.unmount()
  return text
}

describe('what the root shows', () => {
  it.each([
    [null, false, 'route screen'],
    ['employee', false, 'route screen'],
    ['driver', false, 'This app is for Dunvelo staff.'],
    ['driver', true, 'Update the app'],
    [null, true, 'Update the app'],
  ])('user %s, outdated %s: %s', async (role, isOutdated, shown) => {
    const text = await rootText(role, isOutdated)
    expect(text).toContain(shown)
    if (shown !== 'route screen') expect(text).not.toContain('route screen')
  })
})

describe('a screen whose code cannot be loaded', () => {
  afterEach(() => {
    offline.value = false
    unreachableScreen.value = null
  })

  it('leaves the offline notice in place of the screen under it', async () => {
    offline.value = true
    unreachableScreen.value = '/elsewhere'
    const text = await rootText('employee', false)
    expect(text).toContain('No connection')
    expect(text).not.toContain('route screen')
  })
})
