// Entry of the console. The desktop integration plugs in here: inside the host
// its set-up (client headers, token hooks, idle check, version gate, poller,
// update flow) is passed as `desktopSetUp` and runs to its end before the
// router is attached; the offline probe as `startOfflineProbe`.
import '@/core/app/fonts.css'
import '@/core/app/global.css'
import { boot } from '@/core/app/boot'
import { setUpDesktop } from '@/core/desktop/setup'
import { startOfflineProbe } from '@/core/desktop/probe'

void boot({ desktopSetUp: () => setUpDesktop(), startOfflineProbe })
