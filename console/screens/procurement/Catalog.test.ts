import { describe, expect, it } from 'vitest'
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { answer, calls, freshScreenEachTest, type SentRequest } from '@/core/testing'
import Catalog from './Catalog.vue'
import { answerDialog, button, mountScreen, pickFile, question, t } from './testing'

freshScreenEachTest()

const catalogs = [
  { id: 'K1', title: 'Grains', description: 'Dry goods', company_name: 'Alpha Foods' },
  { id: 'K2', title: 'Gadgets', description: null, company_name: 'Tech Hub' },
]

interface World {
  products: object[]
  handle?: (request: SentRequest) => Response | undefined
}

function server(world: World) {
  return (request: SentRequest) => {
    const handled = world.handle?.(request)
    if (handled) return handled
    if (request.method === 'GET' && request.path === '/catalogs?per_page=100') {
      return answer(200, { data: catalogs, meta: { total: 2, per_page: 100 } })
    }
    if (request.method === 'GET' && request.path.startsWith('/products?')) {
      return answer(200, { data: world.products, meta: { total: world.products.length, per_page: 20 } })
    }
    if (request.path === '/files') return answer(201, { data: { id: 'F1' } })
    return answer(request.method === 'DELETE' ? 204 : 200, { data: {} })
  }
}

const rice = { id: 'P1', name: 'Rice', unit: 'kg', description: 'Long grain', image_file_id: 'F0', image_url: '/files/F0/content' }
const picture = () => new File([new Uint8Array([1, 2, 3])], 'rice.png', { type: 'image/png' })
const heading = (wrapper: VueWrapper) => wrapper.find('.catalog__product-form h2').text()

async function fillProduct(wrapper: VueWrapper, name: string) {
  await wrapper.find('.catalog__product-form input[name=name]').setValue(name)
}

describe('catalogue editor', () => {
  it('staff open the catalogue named by the route and its first product page', async () => {
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K2', server({ products: [rice] }))
    expect(calls(sent)).toEqual(['GET /catalogs?per_page=100', 'GET /products?catalog_id=K2&page=1'])
    expect(wrapper.find('h1').text()).toBe('Tech Hub')
    expect((wrapper.find('input[name=title]').element as HTMLInputElement).value).toBe('Gadgets')
    const card = wrapper.find('.product-card')
    expect(card.find('img').attributes('src')).toMatch(/\/files\/F0\/content$/)
    expect(card.text()).toContain('Rice')
    expect(card.text()).toContain(t('quotes.units.kg'))
    expect(wrapper.text()).not.toContain(t('suppliers.products'))
  })

  it('a catalogue not among those loaded leaves the screen empty; a supplier gets its first one', async () => {
    const missing = await mountScreen(Catalog, '/en/admin/catalogs/K9', server({ products: [] }))
    expect(calls(missing.sent)).toEqual(['GET /catalogs?per_page=100'])
    expect(missing.wrapper.find('.catalog').exists()).toBe(false)
    missing.wrapper.unmount()

    const own = await mountScreen(Catalog, '/en/my-catalog', server({ products: [] }), 'supplier')
    expect(own.wrapper.find('h1').text()).toBe(t('suppliers.myCatalog'))
    expect(calls(own.sent).at(-1)).toBe('GET /products?catalog_id=K1&page=1')
    expect(own.wrapper.text()).toContain(t('suppliers.noProducts'))
  })

  it('saving the catalogue leaves an empty description out and shows the answer', async () => {
    const world: World = {
      products: [],
      handle: (request) =>
        request.method === 'PATCH'
          ? answer(200, { data: { id: 'K1', title: 'Grain and flour', description: null, company_name: 'Alpha Foods' } })
          : undefined,
    }
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K1', server(world))
    await wrapper.find('input[name=title]').setValue('Grain and flour')
    await wrapper.find('.catalog__about textarea').setValue('')
    await wrapper.find('.catalog__about').trigger('submit')
    await flushPromises()
    const patch = sent.find((request) => request.method === 'PATCH')!
    expect(patch.path).toBe('/catalogs/K1')
    expect(patch.body).toEqual({ title: 'Grain and flour' })
    expect(wrapper.find('.catalog__about [role=status]').text()).toBe(t('account.saved'))
  })

  it('a picture uploads once: after the product save fails, Save again sends its id and uploads nothing', async () => {
    let refuse = true
    const world: World = {
      products: [],
      handle: (request) =>
        request.method === 'POST' && request.path === '/products' && refuse
          ? answer(422, { error: { code: 'VALIDATION', message: 'Check', fields: { name: 'too_big' } } })
          : undefined,
    }
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K1', server(world))
    await fillProduct(wrapper, 'Rice')
    await wrapper.find('.catalog__product-form select').setValue('bundle')
    await pickFile(wrapper.find('input[type=file]'), picture())
    await wrapper.find('.catalog__product-form').trigger('submit')
    await flushPromises()

    const upload = sent.find((request) => request.path === '/files')!
    expect((upload.body as FormData).get('purpose')).toBe('product_image')
    expect((upload.body as FormData).get('file')).toBeInstanceOf(File)
    expect(wrapper.find('input[name=name]').element.closest('.field')!.textContent).toContain(t('errors.fields.too_big'))
    expect((wrapper.find('input[name=name]').element as HTMLInputElement).value).toBe('Rice')

    refuse = false
    const before = sent.length
    await wrapper.find('.catalog__product-form').trigger('submit')
    await flushPromises()
    expect(calls(sent.slice(before))).toEqual(['POST /products', 'GET /products?catalog_id=K1&page=1'])
    expect(sent[before]!.body).toEqual({ name: 'Rice', unit: 'bundle', image_file_id: 'F1', catalog_id: 'K1' })
    // Emptied for the next product.
    expect((wrapper.find('input[name=name]').element as HTMLInputElement).value).toBe('')
    expect((wrapper.find('.catalog__product-form select').element as HTMLSelectElement).value).toBe('unit')
  })

  it('a refused picture shows at the picture field', async () => {
    const world: World = {
      products: [],
      handle: (request) =>
        request.path === '/files'
          ? answer(422, { error: { code: 'VALIDATION', message: 'Check', fields: { file: 'file_type' } } })
          : undefined,
    }
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K1', server(world))
    await fillProduct(wrapper, 'Rice')
    await pickFile(wrapper.find('input[type=file]'), picture())
    await wrapper.find('.catalog__product-form').trigger('submit')
    await flushPromises()
    expect(wrapper.find('input[type=file]').element.closest('.field')!.textContent).toContain(t('errors.fields.file_type'))
    expect(sent.some((request) => request.path === '/products' && request.method === 'POST')).toBe(false)
  })

  it("editing keeps the product's picture unless another is chosen; a supplier's new product names no catalogue", async () => {
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K1', server({ products: [rice] }))
    await button(wrapper, t('suppliers.edit')).trigger('click')
    expect(heading(wrapper)).toBe(t('suppliers.editProduct'))
    expect((wrapper.find('input[name=name]').element as HTMLInputElement).value).toBe('Rice')
    await fillProduct(wrapper, 'Brown rice')
    await wrapper.find('.catalog__product-form').trigger('submit')
    await flushPromises()
    const patch = sent.find((request) => request.method === 'PATCH')!
    expect(patch.path).toBe('/products/P1')
    expect(patch.body).toEqual({ name: 'Brown rice', unit: 'kg', description: 'Long grain', image_file_id: 'F0' })
    expect(heading(wrapper)).toBe(t('suppliers.addProduct'))
    wrapper.unmount()

    const own = await mountScreen(Catalog, '/en/my-catalog', server({ products: [] }), 'supplier')
    await fillProduct(own.wrapper, 'Salt')
    await own.wrapper.find('.catalog__product-form').trigger('submit')
    await flushPromises()
    expect(own.sent.find((request) => request.method === 'POST')!.body).toEqual({ name: 'Salt', unit: 'unit' })
  })

  it('a catalogue or product save refused as stale shows what is stored under the refusal; the next save sends its version', async () => {
    const stale = () => answer(409, { error: { code: 'STALE', message: 'Changed meanwhile; reloaded.' } })
    let reads = 0
    const world: World = {
      products: [{ ...rice, version: 1 }],
      handle: (request) => {
        const version = (request.body as { version?: number } | null)?.version
        if (request.method === 'PATCH') return version === 1 ? stale() : answer(200, { data: {} })
        if (request.path !== '/catalogs?per_page=100') return undefined
        // Someone else renames the catalogue and the product after the first read.
        if (++reads > 1) world.products = [{ ...rice, name: 'Basmati', version: 2 }]
        const title = reads > 1 ? 'Grain store' : 'Grains'
        return answer(200, { data: [{ ...catalogs[0], title, version: reads > 1 ? 2 : 1 }], meta: { total: 1, per_page: 100 } })
      },
    }
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K1', server(world))
    await wrapper.find('input[name=title]').setValue('Cereals')
    await wrapper.find('.catalog__about').trigger('submit')
    await flushPromises()
    expect(calls(sent).slice(-2)).toEqual(['PATCH /catalogs/K1', 'GET /catalogs?per_page=100'])
    expect((wrapper.find('input[name=title]').element as HTMLInputElement).value).toBe('Grain store')
    expect(wrapper.find('.catalog__about .form-error').text()).toBe('Changed meanwhile; reloaded.')

    await button(wrapper, t('suppliers.edit')).trigger('click')
    await fillProduct(wrapper, 'Brown rice')
    await wrapper.find('.catalog__product-form').trigger('submit')
    await flushPromises()
    expect(calls(sent).slice(-2)).toEqual(['PATCH /products/P1', 'GET /products?catalog_id=K1&page=1'])
    expect((wrapper.find('input[name=name]').element as HTMLInputElement).value).toBe('Basmati')
    expect(wrapper.find('.catalog__product-form .form-error').text()).toBe('Changed meanwhile; reloaded.')
    await wrapper.find('.catalog__product-form').trigger('submit')
    await flushPromises()
    expect(sent.filter((request) => request.method === 'PATCH').at(-1)!.body).toMatchObject({ name: 'Basmati', version: 2 })
  })

  it('removing asks first; removing the product being edited empties the form; a failure still reloads', async () => {
    const world: World = { products: [rice] }
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K1', server(world))
    await button(wrapper, t('suppliers.edit')).trigger('click')
    await button(wrapper, t('suppliers.remove')).trigger('click')
    expect(question()).toBe(t('suppliers.confirmRemove'))
    await answerDialog(false)
    expect(sent.some((request) => request.method === 'DELETE')).toBe(false)

    world.products = []
    await button(wrapper, t('suppliers.remove')).trigger('click')
    await answerDialog(true)
    expect(calls(sent).slice(-2)).toEqual(['DELETE /products/P1', 'GET /products?catalog_id=K1&page=1'])
    expect(heading(wrapper)).toBe(t('suppliers.addProduct'))
    expect((wrapper.find('input[name=name]').element as HTMLInputElement).value).toBe('')
    expect(wrapper.text()).toContain(t('suppliers.noProducts'))

  })

  it('a failed removal shows its error in the product form and the list reloads all the same', async () => {
    const world: World = {
      products: [rice],
      handle: (request) =>
        request.method === 'DELETE' ? answer(404, { error: { code: 'NOT_FOUND', message: 'Gone already' } }) : undefined,
    }
    const { wrapper, sent } = await mountScreen(Catalog, '/en/admin/catalogs/K1', server(world))
    await button(wrapper, t('suppliers.remove')).trigger('click')
    await answerDialog(true)
    expect(calls(sent).slice(-2)).toEqual(['DELETE /products/P1', 'GET /products?catalog_id=K1&page=1'])
    expect(wrapper.find('.catalog__product-form .form-error').text()).toBe('Gone already')
  })
})
