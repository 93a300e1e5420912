// An attachment sent with a request (a client's terms, say): stored first,
// the request then names it by `attachment_file_id`.
import { apiRequest } from './transport'

/** The kinds of file an attachment may be. */
export const attachmentTypes = 'image/jpeg,image/png,image/webp,application/pdf'

/** Stores the file for the purpose and answers its id. */
export async function uploadFile(purpose: string, file: File): Promise<string> {
  const body = new FormData()
  body.append('purpose', purpose)
  body.append('file', file, file.name)
  const { id } = await apiRequest<{ id: string }>('POST', '/files', body)
  return id
}

/** Stores an attachment and answers its id. */
export function uploadAttachment(file: File): Promise<string> {
  return uploadFile('attachment', file)
}
