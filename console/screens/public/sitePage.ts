// A site page edited by staff (`/public/content/{slug}`), in the display language.
import { computed, ref, watch, type Ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { ApiError, apiRequest } from '@/core/transport'

interface SitePage {
  title_ar: string
  title_en: string
  body_ar: string
  body_en: string
}

/**
 * Loads the page of the current slug, again whenever the slug changes. A failed
 * load counts as no page; `loaded` is false while a load runs.
 */
export function useSitePage(slug: Ref<string>) {
  const { locale } = useI18n()
  const page = ref<SitePage | null>(null)
  const loaded = ref(false)

  watch(
    slug,
    async (wanted) => {
      loaded.value = false
      page.value = null
      let answer: SitePage | null = null
      try {
        answer = await apiRequest<SitePage>('GET', `/public/content/${encodeURIComponent(wanted)}`)
      } catch (error) {
        if (!(error instanceof ApiError)) throw error
      }
      // A slower answer for a slug left meanwhile must not replace the current one.
      if (slug.value !== wanted) return
      page.value = answer
      loaded.value = true
    },
    { immediate: true },
  )

  const lang = computed(() => (locale.value === 'en' ? 'en' : 'ar'))
  return {
    loaded,
    title: computed(() => page.value?.[`title_${lang.value}`] || ''),
    body: computed(() => page.value?.[`body_${lang.value}`] || ''),
  }
}
