// Stands in for the payment box, tested on its own, on the screens that show
// one: a button that signals an upload.
import { defineComponent, h } from 'vue'

export const FakePaymentBox = defineComponent({
  props: { charge: { type: Object, required: true } },
  emits: ['uploaded'],
  setup: (_, { emit }) => () => h('button', { class: 'fake-upload', onClick: () => emit('uploaded') }, 'upload'),
})
