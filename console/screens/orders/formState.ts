// What the order form holds and sends: the two points picked on the map, the
// vehicle chosen by weight, and the bodies of the estimate and the order.
import { reactive } from 'vue'
import { deliveryCategories } from '@/model/lists'

export type PointName = 'pickup' | 'dropoff'
export const pointNames: readonly PointName[] = ['pickup', 'dropoff']

export interface FormPoint {
  lat: number | null
  lng: number | null
  address: string
}

export function emptyPoint(): FormPoint {
  return { lat: null, lng: null, address: '' }
}

/** Degrees to 6 decimal places, about 11 cm: finer than any pick on a map. */
export function roundDegrees(value: number): number {
  return Math.round(value * 1e6) / 1e6
}

const hasCoordinates = (point: FormPoint) => point.lat !== null && point.lng !== null

/** The two points and which of them the next pick sets. */
export class PointPicker {
  pickup = emptyPoint()
  dropoff = emptyPoint()
  active: PointName = 'pickup'

  constructor() {
    return reactive(this) as this
  }

  /**
   * Sets the active point to the place picked. After the pickup point, the
   * drop-off point is next while it has no place yet.
   */
  pick(lat: number, lng: number): void {
    const point = this[this.active]
    point.lat = roundDegrees(lat)
    point.lng = roundDegrees(lng)
    if (this.active === 'pickup' && !hasCoordinates(this.dropoff)) this.active = 'dropoff'
  }

  activate(name: PointName): void {
    this.active = name
  }

  setAddress(name: PointName, address: string): void {
    this[name].address = address
  }

  /** A stored point laid over an empty one. */
  restore(name: PointName, point: { lat?: number | null; lng?: number | null; address?: string | null }): void {
    this[name] = { lat: point.lat ?? null, lng: point.lng ?? null, address: point.address ?? '' }
  }

  /** The points with a place, for drawing and fitting the map. */
  placed(): { name: PointName; lat: number; lng: number }[] {
    return pointNames.flatMap((name) => {
      const { lat, lng } = this[name]
      return lat !== null && lng !== null ? [{ name, lat, lng }] : []
    })
  }
}

/** A delivery category row of the platform; its rates are not read here. */
export interface CategoryRow {
  code: string
  max_weight_kg: number | string | null
}

/**
 * The first category, in list order, whose maximum weight carries the weight;
 * undefined when none does (the choice then stays as it is).
 */
export function categoryForWeight(weight: number, rows: CategoryRow[]): string | undefined {
  return deliveryCategories.values.find((code) => {
    const limit = rows.find((row) => row.code === code)?.max_weight_kg
    return limit !== null && limit !== undefined && Number(limit) >= weight
  })
}

export interface OrderFields {
  /** As typed: a number box gives a number, or "" when empty. */
  weight_kg: number | ''
  category: string
  recipient_name: string
  recipient_phone: string
  content: string
  quantity: number | ''
  notes: string
  organization_id: string
}

export function emptyFields(): OrderFields {
  return {
    weight_kg: '',
    category: 'car',
    recipient_name: '',
    recipient_phone: '',
    content: 'package',
    quantity: 1,
    notes: '',
    organization_id: '',
  }
}

export interface BodyPoint {
  lat: number
  lng: number
  address?: string
}

export interface EstimateBody {
  pickup?: BodyPoint
  dropoff?: BodyPoint
  weight_kg?: number
  category: string
}

export interface OrderBody extends EstimateBody {
  recipient_name: string
  recipient_phone: string
  content: string
  quantity: number
  notes?: string
  organization_id?: string
}

function bodyPoint(point: FormPoint): BodyPoint | undefined {
  if (point.lat === null || point.lng === null) return undefined
  return point.address ? { lat: point.lat, lng: point.lng, address: point.address } : { lat: point.lat, lng: point.lng }
}

/** Points without a place and an empty weight are left out; the platform says what is missing. */
export function estimateBody(points: PointPicker, fields: OrderFields): EstimateBody {
  const pickup = bodyPoint(points.pickup)
  const dropoff = bodyPoint(points.dropoff)
  return {
    ...(pickup && { pickup }),
    ...(dropoff && { dropoff }),
    ...(fields.weight_kg !== '' && { weight_kg: Number(fields.weight_kg) }),
    category: fields.category,
  }
}

/** `withClient`: staff placing an order for an organization. */
export function orderBody(points: PointPicker, fields: OrderFields, withClient: boolean): OrderBody {
  const body: OrderBody = {
    ...estimateBody(points, fields),
    recipient_name: fields.recipient_name,
    recipient_phone: fields.recipient_phone,
    content: fields.content,
    // An emptied box sends 0, which the platform refuses at the field.
    quantity: Number(fields.quantity),
  }
  if (fields.notes) body.notes = fields.notes
  if (withClient) body.organization_id = fields.organization_id
  return body
}

/** A draft saved by the estimate: every member optional. */
export interface Draft {
  pickup?: { lat?: number; lng?: number; address?: string | null } | null
  dropoff?: { lat?: number; lng?: number; address?: string | null } | null
  weight_kg?: number | string | null
  category?: string | null
}
