// What a screen shows for a value of one of the platform's lists.
import { labelKey, type ValueList } from '@/model/lists'

/** The label of a list value, or the value itself when the list does not hold it. */
export function valueText(t: (key: string) => string, list: ValueList, value: string): string {
  return list.values.includes(value) ? t(labelKey(list, value)) : value
}
